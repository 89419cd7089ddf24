#pragma once
// Every game-wide singleton of the game itself back to the state of a fresh process, for tests
// and for tools that start the game more than once in one process. Callers add what else they
// own (platform services, interface statics).
#include "game/animation/animations_storage.h"
#include "game/boss/boss_controller.h"
#include "game/core/constants.h"
#include "game/core/game_manager.h"
#include "game/core/init_game.h"
#include "game/core/level_controller_base.h"
#include "game/core/notification_center.h"
#include "game/core/scene_relay_controller.h"
#include "game/core/screen_links.h"
#include "game/services/achievements_controller.h"
#include "game/level/boss_level_links.h"
#include "game/services/localization.h"

namespace game {

inline void ResetGameCoreForTests() {
  GameManager::ResetForTests();
  NotificationCenter::ResetForTests();
  InitGame::ResetForTests();
  LevelControllerBase::ResetForTests();
  SceneRelayController::ResetForTests();
  ResetScreenStaticsForTests();
  Constants::ResetForTests();
  Localization::ResetForTests();
  AchievementsController::ResetForTests();
  AnimationsStorage::Reset();
  BossLevelControllerBase::bossLevelController.Reset();
  MeteorsCreatorControllerBase::Instance.Reset();
  BossController::oldAnimationNum = 0;
}

}  // namespace game
