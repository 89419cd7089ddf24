/*
 * Looks the manager up on every call and caches nothing, so a value changed there shows at the
 * next call.
 */
#include "game/animation/animation_settings.h"

#include "game/core/constants.h"
#include "game/core/game_manager.h"

namespace game {

eng::Color AnimationSettings::BloodColor() {
  return GameManager::instance ? GameManager::instance->bloodColor : Constants::NO_BLOOD_COLOR;
}

bool AnimationSettings::IsLowDevice() { return GameManager::instance && GameManager::instance->isLowDevice; }

}  // namespace game
