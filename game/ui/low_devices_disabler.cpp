/*
 * Destroys its whole game object at start when the game manager flags a low-end device.
 */
#include "game/ui/low_devices_disabler.h"

#include "engine/scene/reflection.h"
#include "game/core/game_manager.h"

namespace game {

TC_REGISTER_COMPONENT(LowDevicesDisabler) {}

void LowDevicesDisabler::Start() {
  if (GameManager::Instance().isLowDevice) eng::Destroy(&gameObject());
}

}  // namespace game
