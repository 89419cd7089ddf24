#pragma once
// What the manager and the root need of the running level: its scoring inputs, its result and
// three calls. The level's controller derives from this; `levelController` holds the running one
// (empty outside a level, and every step that needs it then does nothing).
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "game/core/game_state.h"

namespace game {

class LevelControllerBase : public eng::Component {
 public:
  static inline eng::Handle<LevelControllerBase> levelController;
  // The running level's controller, or null.
  static LevelControllerBase* Running() { return levelController.Get(); }

  // Set in the level scene.
  bool eliminatorLevel = false;
  // The largest shot counts (cannon levels) that still earn each result; for eliminator levels
  // the bombs to collect for each step. The progress model reads them when the level is passed.
  int bombs1Sculls = 0;
  int bombs2Sculls = 5;
  int bombs3Sculls = 3;
  int bombsMedal = 1;

  // Counted during play.
  int _shotedBombs = 0;
  int _collectedBombs = 0;
  // Whole seconds of game time from the level's first frame; the level advances it.
  int _secondsPassedFromTheBegginningTheLevel = 0;
  // The result of this play, written by the progress model.
  LevelState earnedLevelState = LevelState::CLOSED;
  // On return to the application, thank the player for rating.
  bool returnInGameToShowThanksForRating = false;

  // The remote bomb factor of this play: read once, at the first ask (the bonuses' start), so
  // that a value arriving mid-level changes neither the bonuses nor the thresholds they add up to.
  int EliminatorBombsKoeff();

  int GetSecondsPassedFromTheBegginningOfTheLevel() const { return _secondsPassedFromTheBegginningTheLevel; }

  // The application went to the background: open the pause menu if the level allows it now.
  virtual void SleepPauseMenu() = 0;
  // Show the thanks box after a rating visit.
  virtual void ThanksForRating() = 0;
  // The level scene is loaded and visible.
  virtual void ActionAfterLevelOpens() {}

  // Empties `levelController` (tests only).
  static void ResetForTests() { levelController.Reset(); }

 private:
  int _bombsKoeff = 0;  // 0 until read
};

}  // namespace game
