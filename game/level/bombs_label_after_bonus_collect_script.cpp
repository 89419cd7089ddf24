/*
 * Raises and fades a bonus label on a repeating timer. SetUp hides the text and draws the speed
 * once; Init fills in the number, frees the holder and starts _Step, which ends by destroying the
 * holder.
 */
#include "game/level/bombs_label_after_bonus_collect_script.h"

#include <string>

#include "engine/base/rng.h"
#include "engine/scene/reflection.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace game {

TC_REGISTER_COMPONENT(BombsLabelAfterBonusCollectScript) {
  t.Field("bombsText", &BombsLabelAfterBonusCollectScript::bombsText)
      .Field("speedOfRaising", &BombsLabelAfterBonusCollectScript::speedOfRaising);
}

void BombsLabelAfterBonusCollectScript::SetUp() {
  // Init may come before Start. Without this guard the later Start would hide the label that is
  // already rising.
  if (_set) return;
  _set = true;
  if (eng::Text* text = bombsText.Get()) text->gameObject().SetActive(false);
  speedOfRaising = eng::Rng::Global().Range(kMinRise, kMaxRise);
}

void BombsLabelAfterBonusCollectScript::Start() { SetUp(); }

void BombsLabelAfterBonusCollectScript::Init(int pBombs) {
  SetUp();
  eng::Text* text = bombsText.Get();
  if (!text) return;
  text->text = "+" + std::to_string(pBombs);
  text->color.a = 1;
  text->gameObject().SetActive(true);
  // The holder stays where the bonus was when the bonus goes.
  if (eng::Transform* holder = transform().parent()) holder->SetParent(nullptr, true);
  InvokeRepeating("_Step", kStep, kStep, [this] { _Step(); });
}

void BombsLabelAfterBonusCollectScript::_Step() {
  eng::Text* text = bombsText.Get();
  if (!text) {
    CancelInvoke("_Step");
    return;
  }
  ++_steps;
  if (auto* rect = text->GetComponent<eng::RectTransform>()) {
    eng::Vec2 at = rect->anchoredPosition();
    rect->SetAnchoredPosition({at.x, at.y + speedOfRaising});
  } else {
    eng::Vec3 p = text->transform().localPosition();
    text->transform().SetLocalPosition({p.x, p.y + speedOfRaising, p.z});
  }
  // From 1 the opacity is 0.01 after 55 steps and below 0 after 56, so the label lasts about 1.12
  // s and climbs between 8.4 and 18.5 units.
  text->color.a -= kFadePerStep;
  if (text->color.a <= 0) {
    CancelInvoke("_Step");
    eng::Transform* holder = transform().parent();
    eng::Destroy(holder ? &holder->gameObject() : &gameObject());
  }
}

}  // namespace game
