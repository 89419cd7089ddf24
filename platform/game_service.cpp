/*
 * Runs the achievements screen callback, or logs a warning when none is set.
 */
#include "platform/game_service.h"

#include "engine/base/log.h"

namespace platform {

void GameService::ShowAchievements() {
  if (!achievementsScreen_) {
    eng::Log::Warn("no achievements screen to show");
    return;
  }
  achievementsScreen_();
}

}  // namespace platform
