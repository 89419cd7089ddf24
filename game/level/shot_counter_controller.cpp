/*
 * Keeps the bomb count and the mark beside it in step with the level, by polling after the frame's
 * updates and redrawing when the number has changed. An ordinary level counts shots and asks
 * BestInReach for the mark; an eliminator level counts collected bombs and asks EliminatorReach.
 * Both paths end in _ShowMark and share _shownShots as the last number drawn.
 */
#include "game/level/shot_counter_controller.h"

#include <algorithm>
#include <string>

#include "engine/scene/reflection.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/core/init_game.h"
#include "game/core/utils.h"
#include "game/level/level_controller.h"
#include "game/progress/scoring.h"

namespace game {

TC_REGISTER_COMPONENT(ShotCounterController) {
  t.Field("panel", &ShotCounterController::panel)
      .Field("countText", &ShotCounterController::countText)
      .Field("leftText", &ShotCounterController::leftText)
      .Field("skulls", &ShotCounterController::skulls)
      .Field("medal", &ShotCounterController::medal);
}

namespace {

// The localized text with its one "{0}" replaced, in the alternative font where the table asks.
void Fill(eng::Text& out, std::string_view key, int n) {
  LocalizationItem item = Utils::GetLocalizedString(key);
  std::string text = item.text;
  size_t at = text.find("{0}");
  // A text without the placeholder gets the number at its end, after a space.
  if (at == std::string::npos) text += " " + std::to_string(n);
  else text.replace(at, 3, std::to_string(n));
  out.text = text;
  if (item.arial && InitGame::Instance) out.font = InitGame::Instance->arialFont;
}

}  // namespace

// Tiers are tried from the best down, and the first with a bomb to spare wins. With limits of 3
// for the medal, 5 for three skulls and 8 for two, 3 shots leave nothing for the medal, so the
// answer is PASSED_3 with 2 left; from 8 shots on it is PASSED_1 with 0.
ShotCounterController::Reach ShotCounterController::BestInReach(int shots, int bombs2Sculls, int bombs3Sculls,
                                                               int bombsMedal) {
  // A result is in reach while at least one more bomb may be fired for it: the level is not won
  // yet, so winning takes another bomb (a bomb still flying may win it sooner, for the better).
  const std::pair<LevelState, int> tiers[] = {
      {LevelState::PASSED_4, bombsMedal}, {LevelState::PASSED_3, bombs3Sculls}, {LevelState::PASSED_2, bombs2Sculls}};
  for (auto [state, limit] : tiers)
    if (limit - shots >= 1) return {state, limit - shots};
  return {LevelState::PASSED_1, 0};
}

// The thresholds are increments, so the next goal is their running sum. With b1 = 5 and b2 = 3, a
// PASSED_1 score at 6 collected aims for 8 and has 2 left. In the last branch the goal equals the
// count, which leaves 0.
ShotCounterController::Reach ShotCounterController::EliminatorReach(int collected, int b1, int b2, int b3, int bm) {
  LevelState state = ScoreEliminatorLevel(collected, b1, b2, b3, bm);
  int next = state == LevelState::PASSED_1   ? b1 + b2
             : state == LevelState::PASSED_2 ? b1 + b2 + b3
             : state == LevelState::PASSED_3 ? b1 + b2 + b3 + bm
                                             : collected;
  return {state, std::max(0, next - collected)};
}

void ShotCounterController::LateUpdate() {
  LevelController* level = LevelController::levelController.Get();
  bool hidden = !level;
  // The panel is switched only when its visibility changes, not every frame.
  if (hidden != _hidden) {
    _hidden = hidden;
    if (eng::SceneObject* p = panel.Get()) p->SetActive(!hidden);
  }
  if (hidden) return;
  if (level->eliminatorLevel) {
    // At the win the thresholds are multiplied in place: the count stays as it was shown.
    if (level->IsLevelPassed()) return;
    int collected = level->GetCollectedBombs();
    if (collected != _shownShots) _ShowCollected(collected);
    return;
  }
  int shots = level->GetShotedBombs();
  if (shots != _shownShots) _Show(shots);
}

void ShotCounterController::_ShowCollected(int collected) {
  _shownShots = collected;
  LevelController* level = LevelController::levelController.Get();
  if (!level) return;
  if (eng::Text* text = countText.Get()) Fill(*text, "_loc_hudBombs", collected);
  // The factor is applied to all four thresholds on the way in; the level's own values stay as
  // they are.
  int k = level->EliminatorBombsKoeff();
  _ShowMark(EliminatorReach(collected, level->bombs1Sculls * k, level->bombs2Sculls * k, level->bombs3Sculls * k,
                            level->bombsMedal * k));
}

void ShotCounterController::_Show(int shots) {
  _shownShots = shots;
  LevelController* level = LevelController::levelController.Get();
  if (!level) return;
  if (eng::Text* text = countText.Get()) Fill(*text, "_loc_hudBombs", shots);
  // The one-skull limit is not passed, since PASSED_1 is what remains when no better tier is in
  // reach.
  _ShowMark(BestInReach(shots, level->bombs2Sculls, level->bombs3Sculls, level->bombsMedal));
}

void ShotCounterController::_ShowMark(Reach reach) {
  bool medalShown = reach.state == LevelState::PASSED_4;
  // Relies on the states from PASSED_1 to PASSED_3 having consecutive values, which gives 1, 2 or
  // 3 skulls. The medal takes the place of the skulls instead of joining them.
  int skullCount = medalShown ? 0 : static_cast<int>(reach.state) - static_cast<int>(LevelState::PASSED_1) + 1;
  for (size_t i = 0; i < skulls.size(); ++i)
    if (eng::Image* skull = skulls[i].Get()) skull->gameObject().SetActive(static_cast<int>(i) < skullCount);
  if (eng::Image* m = medal.Get()) m->gameObject().SetActive(medalShown);
  if (eng::Text* text = leftText.Get()) {
    // With nothing left to count, the text is hidden instead of showing a zero.
    text->gameObject().SetActive(reach.bombsLeft > 0);
    if (reach.bombsLeft > 0) Fill(*text, "_loc_hudBombsLeft", reach.bombsLeft);
  }
}

}  // namespace game
