#include "game/level/shot_counter_controller.h"

#include <string>

#include "engine/scene/reflection.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/core/init_game.h"
#include "game/core/utils.h"
#include "game/level/level_controller.h"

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
  if (at == std::string::npos) text += " " + std::to_string(n);
  else text.replace(at, 3, std::to_string(n));
  out.text = text;
  if (item.arial && InitGame::Instance) out.font = InitGame::Instance->arialFont;
}

}  // namespace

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

void ShotCounterController::LateUpdate() {
  LevelController* level = LevelController::levelController.Get();
  bool hidden = !level || level->eliminatorLevel;
  if (hidden != _hidden) {
    _hidden = hidden;
    if (eng::SceneObject* p = panel.Get()) p->SetActive(!hidden);
  }
  if (hidden) return;
  int shots = level->GetShotedBombs();
  if (shots != _shownShots) _Show(shots);
}

void ShotCounterController::_Show(int shots) {
  _shownShots = shots;
  LevelController* level = LevelController::levelController.Get();
  if (!level) return;
  if (eng::Text* text = countText.Get()) Fill(*text, "_loc_hudBombs", shots);
  Reach reach = BestInReach(shots, level->bombs2Sculls, level->bombs3Sculls, level->bombsMedal);
  bool medalShown = reach.state == LevelState::PASSED_4;
  int skullCount = medalShown ? 0 : static_cast<int>(reach.state) - static_cast<int>(LevelState::PASSED_1) + 1;
  for (size_t i = 0; i < skulls.size(); ++i)
    if (eng::Image* skull = skulls[i].Get()) skull->gameObject().SetActive(static_cast<int>(i) < skullCount);
  if (eng::Image* m = medal.Get()) m->gameObject().SetActive(medalShown);
  if (eng::Text* text = leftText.Get()) {
    text->gameObject().SetActive(reach.bombsLeft > 0);
    if (reach.bombsLeft > 0) Fill(*text, "_loc_hudBombsLeft", reach.bombsLeft);
  }
}

}  // namespace game
