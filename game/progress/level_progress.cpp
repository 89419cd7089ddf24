// Passing a level: its score, the opening of the next level or room, best times and totals; the
// steps that start the current or the next level; and the summaries of progress.
#include <algorithm>
#include <cstdint>

#include "engine/base/log.h"
#include "engine/scene/engine.h"
#include "game/core/constants.h"
#include "game/core/game_manager.h"
#include "game/core/init_game.h"
#include "game/core/level_controller_base.h"
#include "game/core/scene_relay_controller.h"
#include "game/core/screen_links.h"
#include "game/core/utils.h"
#include "game/progress/scoring.h"
#include "game/ui/shipped_scenes.h"

namespace game {

namespace {
eng::PreferencesStore& Prefs() { return eng::Engine::Get().prefs(); }

// A threshold times the tuning coefficient; a remotely tuned coefficient must not overflow.
int Multiplied(int threshold, int koeff) {
  // Widened before the multiplication, so the product is exact and then held at the int limits:
  // 3000000000 becomes 2147483647.
  long long v = static_cast<long long>(threshold) * koeff;
  return static_cast<int>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}

// Keeps the lower of the stored best time and this play's seconds.
void StoreBestTime(const std::string& key, int seconds) {
  auto& prefs = Prefs();
  // HasKey comes first so that a first play is stored whatever its time; after that 40 seconds
  // replace 50, but 60 do not.
  if (!prefs.HasKey(key) || seconds < prefs.GetInt(key)) prefs.SetInt(key, seconds);
}
}  // namespace

// Scores the running level, keeps the better result, opens what comes next and adds to the totals,
// with one save at the end. It must run once per finished level: a second run would multiply the
// eliminator thresholds and add the collected bombs again. The level and room are read from the
// current-level keys, so these must still name the level just played.
void GameManager::LevelPassed() {
  LevelControllerBase* level = LevelControllerBase::Running();
  if (!level) return;
  auto& prefs = Prefs();
  resultWasImproved = false;

  if (level->eliminatorLevel) {
    int e = prefs.GetInt(Constants::CURRENT_LEVEL_ELIMINATOR_KEY);
    int k = level->EliminatorBombsKoeff();
    // The products replace the level's own fields, so whoever reads the thresholds after this must
    // not apply the coefficient again: with 2, a threshold of 10 is 20 from here on.
    level->bombs1Sculls = Multiplied(level->bombs1Sculls, k);
    level->bombs2Sculls = Multiplied(level->bombs2Sculls, k);
    level->bombs3Sculls = Multiplied(level->bombs3Sculls, k);
    level->bombsMedal = Multiplied(level->bombsMedal, k);
    int collected = level->_collectedBombs;
    LevelState d = ScoreEliminatorLevel(collected, level->bombs1Sculls, level->bombs2Sculls, level->bombs3Sculls,
                                        level->bombsMedal);
    std::string key = Utils::EliminatorLevelKey(e);
    // Only a better result is stored, so a replay that earns less leaves the old mark;
    // earnedLevelState below gets this play's mark either way.
    if (prefs.GetInt(key) < static_cast<int>(d)) {
      resultWasImproved = true;
      SetSyncedInt(key, static_cast<int>(d));
    }
    level->earnedLevelState = d;
    std::string next = Utils::EliminatorLevelKey(e + 1);
    // Opened only while it is still at 0, or replaying this level would throw the next one's
    // result back to OPENED.
    if (prefs.GetInt(next) == 0) SetSyncedInt(next, static_cast<int>(LevelState::OPENED));
    prefs.SetInt(Constants::TOTAL_COLLECTED_ELIMINATOR_BOMBS_KEY,
                 prefs.GetInt(Constants::TOTAL_COLLECTED_ELIMINATOR_BOMBS_KEY) + collected);
    StoreBestTime(std::string(Constants::PREFIX_LEVEL_ELIMINATOR_TIME_KEY) + std::to_string(e),
                  level->GetSecondsPassedFromTheBegginningOfTheLevel());
  } else {
    int r = prefs.GetInt(Constants::CURRENT_ROOM_KEY);
    int l = prefs.GetInt(Constants::CURRENT_LEVEL_KEY);
    LevelState b = ScoreCannonLevel(level->_shotedBombs, level->bombs2Sculls, level->bombs3Sculls, level->bombsMedal);
    std::string key = Utils::LevelKey(r, l);
    if (prefs.GetInt(key) < static_cast<int>(b)) {
      resultWasImproved = true;
      SetSyncedInt(key, static_cast<int>(b));
    }
    // The last level finishes the room: level 20 of room 3 marks room 3 passed and opens room 4,
    // and no level of room 4 is opened here.
    if (l == Constants::LEVELS_IN_ROOM) {
      SetSyncedInt(Utils::RoomKey(r), static_cast<int>(RoomState::PASSED));
      std::string nextRoom = Utils::RoomKey(r + 1);
      if (prefs.GetInt(nextRoom) == 0) SetSyncedInt(nextRoom, static_cast<int>(RoomState::OPENED));
      prefs.SetInt(Constants::ADS_FLAG_1, 1);
      prefs.SetInt(Constants::ADS_FLAG_2, 1);
    } else {
      std::string next = Utils::LevelKey(r, l + 1);
      if (prefs.GetInt(next) == 0) SetSyncedInt(next, static_cast<int>(LevelState::OPENED));
    }
    StoreBestTime(std::string(Constants::PREFIX_LEVEL_TIME_KEY) + Utils::LevelSceneName(r, l),
                  level->GetSecondsPassedFromTheBegginningOfTheLevel());
  }

  prefs.SetInt(Constants::TOTAL_MONSTERS_KILLED_KEY, prefs.GetInt(Constants::TOTAL_MONSTERS_KILLED_KEY) + totalMonstersKilled);
  // Already added to the stored total above, so the counter goes back to 0, or the next level
  // would count the same monsters twice.
  totalMonstersKilled = 0;
  if (prefs.HasKey(Constants::GAME_WAS_STARTED_SECOND_TIME_KEY))
    prefs.SetInt(Constants::LEVEL_PASSED_WHEN_GAME_WAS_STARTED_SECOND_TIME_KEY, 1);
  // The result and its place in the save dictionary go in one save: a kill after it must not
  // leave a result that the cloud copy never learns of.
  StoreSaveDictionary();
  prefs.Save();
}

// Starts the level named by the current room and level keys, so a caller moving on writes them
// first. The level is looked up inside the callback because the one to open is not loaded yet when
// the fade is asked for.
void GameManager::_StartCurrentLevel() {
  auto& prefs = Prefs();
  std::string scene = Utils::LevelSceneName(prefs.GetInt(Constants::CURRENT_ROOM_KEY), prefs.GetInt(Constants::CURRENT_LEVEL_KEY));
  SceneRelayController::sceneToLoadAfter = scene;
  _FadeToScene(scene, [] {
    if (LevelControllerBase* level = LevelControllerBase::Running()) level->ActionAfterLevelOpens();
  });
}

void GameManager::_StartCurrentEliminatorLevel() {
  std::string scene = Utils::EliminatorSceneName(Prefs().GetInt(Constants::CURRENT_LEVEL_ELIMINATOR_KEY));
  SceneRelayController::sceneToLoadAfter = scene;
  _FadeToScene(scene, nullptr);
}

void GameManager::StartEliminatorLevel() {
  eng::Log::Info("Start eliminator level");
  if (InitGame::Instance) InitGame::Instance->StopMusicAndClearClip();
  _StartCurrentEliminatorLevel();
}

void GameManager::StartNextLevel() {
  eng::Log::Info("Next level");
  auto& prefs = Prefs();
  int level = prefs.GetInt(Constants::CURRENT_LEVEL_KEY);
  if (level < Constants::LEVELS_IN_ROOM) {
    prefs.SetInt(Constants::CURRENT_LEVEL_KEY, level + 1);
    prefs.Save();
    _StartCurrentLevel();
    return;
  }
  // After the room's last level the boss scene comes instead of a level. The static fields are set
  // before the fade so that they are ready for the scenes that follow; the current room and level
  // keys stay as they are.
  if (InitGame::Instance) InitGame::Instance->dontStartMusicWhenValidation = true;
  RoomSelectorStatics::openingRoomSelectorFromMenu = false;
  RoomSelectorStatics::needShiftToNextRoom = true;
  VideoBossStatics::fromLevel = true;
  VideoBossStatics::currentBoss = prefs.GetInt(Constants::CURRENT_ROOM_KEY);
  _FadeToScene(std::string(Constants::SCENE_VIDEO_BOSS), nullptr);
}

void GameManager::StartNextEliminatorLevel() {
  eng::Log::Info("Next eliminstor level");
  totalEliminstorLevels = Constants::ELIMINATOR_LEVELS;
  auto& prefs = Prefs();
  int next = prefs.GetInt(Constants::CURRENT_LEVEL_ELIMINATOR_KEY) + 1;
  // Past the last level, or past the last one in this build: more are coming.
  if (next > totalEliminstorLevels || !SceneShipped(Utils::EliminatorSceneName(next))) {
    // The stored current level stays unchanged here, so a later call tries the same next level
    // again.
    EliminatorSelectorStatics::needToOpenNewLevelsComingSoon = true;
    _FadeToScene(std::string(Constants::SCENE_ELIMINATOR_SELECTOR), nullptr);
    return;
  }
  prefs.SetInt(Constants::CURRENT_LEVEL_ELIMINATOR_KEY, next);
  prefs.Save();
  _StartCurrentEliminatorLevel();
}

int Utils::HowMuchScullsEarned() {
  auto& prefs = Prefs();
  int total = 0;
  // Rooms are walked until the first level with no stored key, so no number of rooms is needed,
  // but anything beyond a gap is left out. A level stored as 0 does not end the walk.
  for (int room = 1;; ++room) {
    for (int level = 1; level <= Constants::LEVELS_IN_ROOM; ++level) {
      std::string key = LevelKey(room, level);
      if (!prefs.HasKey(key)) {
        eng::Log::Info("Total sculls earned: ", total);
        return total;
      }
      total += SkullsOf(prefs.GetInt(key));
    }
  }
}

bool Utils::CheckStateLevelsOfRoom(const std::string& pRoom, LevelState pLevelState) {
  auto& prefs = Prefs();
  // One level missing or below the asked state is enough for false; a higher state counts too.
  for (int level = 1; level <= Constants::LEVELS_IN_ROOM; ++level) {
    std::string key = std::string(Constants::PREFIX_LEVEL_STATE_KEY) + pRoom + "-" + std::to_string(level);
    if (!prefs.HasKey(key) || prefs.GetInt(key) < static_cast<int>(pLevelState)) return false;
  }
  return true;
}

bool Utils::CheckIfMedalForLevelsCollected(int pPuzzleCount) {
  auto& prefs = Prefs();
  int medals = 0;
  // Counts up to the first eliminator level with no stored key. Only PASSED_4 adds a medal, and a
  // pPuzzleCount of 0 is met with none.
  for (int e = 1;; ++e) {
    std::string key = EliminatorLevelKey(e);
    if (!prefs.HasKey(key)) break;
    if (prefs.GetInt(key) == static_cast<int>(LevelState::PASSED_4)) ++medals;
  }
  return medals >= pPuzzleCount;
}

}  // namespace game
