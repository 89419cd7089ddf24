/*
 * Translates a level's state into which of the button's parts are visible and whether it can be
 * pressed. SetLevelButton can be called again when the stored states change, as the level selector
 * does. A boss button goes through the same steps first, then hides its number and picks a poster
 * by room.
 */
#include "game/ui/level_button_controller.h"

#include <string>

#include "engine/scene/reflection.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace game {

TC_REGISTER_COMPONENT(LevelButtonController) {
  t.Field("levelNum", &LevelButtonController::levelNum)
      .Field("completedSign", &LevelButtonController::completedSign)
      .Field("lockSign", &LevelButtonController::lockSign)
      .Field("scull1", &LevelButtonController::scull1)
      .Field("scull2", &LevelButtonController::scull2)
      .Field("scull3", &LevelButtonController::scull3)
      .Field("emptyScull1", &LevelButtonController::emptyScull1)
      .Field("emptyScull2", &LevelButtonController::emptyScull2)
      .Field("emptyScull3", &LevelButtonController::emptyScull3)
      .Field("medal", &LevelButtonController::medal)
      .Field("poster", &LevelButtonController::poster)
      .Field("posters", &LevelButtonController::posters)
      .Field("bossLevel", &LevelButtonController::bossLevel);
}

namespace {
// An unset handle is skipped, so a button may lack some of these parts.
void Show(const eng::Handle<eng::SceneObject>& object, bool shown) {
  if (eng::SceneObject* o = object.Get()) o->SetActive(shown);
}
}  // namespace

void LevelButtonController::SetLevelButton(int pNumRoom, int pLevelNum, LevelState levelState, bool pEliminatorLevel) {
  const bool closed = levelState == LevelState::CLOSED;
  // The comparisons with >= rely on LevelState declaring the passed states after the others, in
  // rising order.
  const bool passed = levelState >= LevelState::PASSED_1;
  const int skulls = levelState == LevelState::PASSED_1   ? 1
                     : levelState == LevelState::PASSED_2 ? 2
                     : levelState >= LevelState::PASSED_3 ? 3
                                                          : 0;

  if (eng::Text* label = levelNum.Get()) {
    // Room 2, level 5 reads "2-5"; an eliminator level shows just "5".
    label->text = pEliminatorLevel ? std::to_string(pLevelNum)
                                   : std::to_string(pNumRoom) + "-" + std::to_string(pLevelNum);
    label->gameObject().SetActive(!closed);
  }
  Show(lockSign, closed);
  Show(completedSign, passed);
  Show(emptyScull1, passed);
  Show(emptyScull2, passed);
  Show(emptyScull3, passed);
  // PASSED_2 fills two of the three; PASSED_4 counts as three and adds the medal.
  Show(scull1, skulls >= 1);
  Show(scull2, skulls >= 2);
  Show(scull3, skulls >= 3);
  Show(medal, levelState == LevelState::PASSED_4);
  if (auto* button = GetComponent<eng::Button>()) button->interactable = !closed;

  if (!bossLevel) return;
  if (eng::Text* label = levelNum.Get()) label->gameObject().SetActive(false);
  // Room 1 matches index 0; a room beyond the list turns the whole set off.
  for (size_t i = 0; i < posters.size(); ++i)
    if (eng::Image* image = posters[i].Get()) image->SetEnabled(static_cast<int>(i) == pNumRoom - 1);
  eng::RectTransform* holder = poster.Get();
  if (!holder || closed) return;
  // The layout's place is remembered, so that redrawing the button never moves the poster twice.
  if (!_posterLaidOutAt) _posterLaidOutAt = holder->anchoredPosition();
  holder->gameObject().SetActive(true);
  // Counted from the remembered place: y 100 becomes 78 for an open level and returns to 100 once
  // it is passed.
  eng::Vec2 at = *_posterLaidOutAt;
  if (levelState == LevelState::OPENED) at.y -= kOpenPosterDrop;
  holder->SetAnchoredPosition(at);
}

}  // namespace game
