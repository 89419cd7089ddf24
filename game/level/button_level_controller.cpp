/*
 * Turns a list of colliders resting in the button's trigger into a pressed or released state. The
 * trigger callbacks keep the list, and an entry presses the button at once, while letting go is
 * left to the repeating _Check, which first drops stale entries. SetUp has to store the raised and
 * lowered positions before any press uses them, so Start and OnTriggerEnter both run it and its
 * flag lets it work once.
 */
#include "game/level/button_level_controller.h"

#include <algorithm>

#include "engine/audio/sound_source.h"
#include "engine/physics/collider.h"
#include "engine/scene/reflection.h"
#include "engine/time/tween.h"
#include "game/core/game_manager.h"
#include "game/level/level_controller.h"

namespace game {

TC_REGISTER_COMPONENT(ButtonLevelController) {
  using T = ButtonLevelController;
  t.Field("objectForButtonMessage", &T::objectForButtonMessage)
      .Field("movingpart", &T::movingpart)
      .Field("distance", &T::distance)
      .Field("audioSourceButton", &T::audioSourceButton);
}

eng::SceneObject* ButtonLevelController::Moving() const {
  eng::SceneObject* cap = movingpart.Get();
  return cap ? cap->parent() : nullptr;
}

// The cap's own collider must not count as a load, or a cap that reaches the trigger would hold
// its own button down.
bool ButtonLevelController::IsCap(const eng::Collider& c) const {
  eng::SceneObject* cap = movingpart.Get();
  return cap && &c.gameObject() == cap;
}

void ButtonLevelController::SetUp() {
  if (_set) return;
  _set = true;
  if (eng::SceneObject* moving = Moving()) {
    _initMovingPartPosition = moving->transform().localPosition();
    // The travel is taken off the local y: with a distance of 0.2, a part that starts at y 1.0
    // rests at 0.8 while pressed.
    _endMovingPartPosition = _initMovingPartPosition - eng::Vec3(0, distance, 0);
  }
  InvokeRepeating("_Check", kFirstCheck, kCheckPeriod, [this] { _Check(); });
}

void ButtonLevelController::Start() { SetUp(); }

void ButtonLevelController::OnTriggerEnter(eng::Collider& other) {
  // A bomb can land in the step before the button's first frame.
  SetUp();
  if (IsCap(other)) return;
  _collidersOnTheButton.emplace_back(&other);
  if (!_isPressed) _PressButton();
}

void ButtonLevelController::OnTriggerExit(eng::Collider& other) {
  if (IsCap(other)) return;
  // One entry per exit, as one was added per entry.
  auto it = std::find_if(_collidersOnTheButton.begin(), _collidersOnTheButton.end(),
                         [&](const eng::Handle<eng::Collider>& h) { return h.Get() == &other; });
  if (it != _collidersOnTheButton.end()) _collidersOnTheButton.erase(it);
}

void ButtonLevelController::_MoveCap(const char* tween, eng::Vec3 to, eng::Ease ease) {
  eng::SceneObject* moving = Moving();
  if (!moving) return;
  eng::TweenOptions o;
  o.name = tween;
  o.time = kCapMoveTime;
  o.ease = ease;
  o.local = true;
  eng::TweenService().MoveTo(moving, to, o);
}

void ButtonLevelController::_PressButton() {
  // Without a level the press is refused and _isPressed stays false, so the next entry tries
  // again.
  if (!LevelController::levelController) return;
  _MoveCap("buttonDownTween", _endMovingPartPosition, eng::Ease::EaseOutExpo);
  _isPressed = true;
  // _Check needs this flag before it releases, so the cap stays down for kMinDownTime even if the
  // load leaves at once.
  _canbeUnpressed = false;
  CancelInvoke("_CanBeUnpressed");
  Invoke("_CanBeUnpressed", kMinDownTime, [this] { _canbeUnpressed = true; });
  // Targets are copied: a message may destroy the button's own level objects.
  std::vector<eng::Handle<eng::SceneObject>> targets = objectForButtonMessage;
  for (auto& target : targets)
    if (eng::SceneObject* o = target.Get()) o->SendMessage(kMessage);
  // The level handle is read again here because a target's message handler may have ended the
  // level.
  if (LevelController* level = LevelController::levelController.Get()) level->ReportActionCP(&gameObject());
  GameManager::Instance().PlaySound(audioSourceButton.Get());
}

void ButtonLevelController::_Check() {
  // Every entry whose collider went away, or was switched off or hidden (it leaves no exit),
  // is dropped, so nothing gone can hold the button down.
  std::erase_if(_collidersOnTheButton, [](const eng::Handle<eng::Collider>& h) {
    eng::Collider* c = h.Get();
    return !c || !c->isActiveAndEnabled();
  });
  // A load that leaves 0.2 s after the press still waits for the one-second timer, and the cap
  // then rises at the next check, up to 0.35 s later.
  if (!_collidersOnTheButton.empty() || !_isPressed || !_canbeUnpressed) return;
  _MoveCap("buttonUpTween", _initMovingPartPosition, eng::Ease::EaseInExpo);
  _isPressed = false;
  _canbeUnpressed = false;
}

}  // namespace game
