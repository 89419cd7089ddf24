/*
 * Raises a stake when its button is pressed, holds it up for a while and lowers it again. Rise,
 * the delayed _DownAfterPause and Lower follow one another, and _moving holds the current movement
 * so that a new one can stop it first. NibboTriggerController passes each contact on to Kill,
 * which chooses the effect by tag whether or not the stake is moving.
 */
#include "game/level/nibbo_controller.h"

#include "engine/audio/sound_source.h"
#include "engine/physics/collider.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/reflection.h"
#include "game/core/game_manager.h"
#include "game/level/cannon_ball_controller.h"
#include "game/level/damaging_and_killing_object.h"
#include "game/level/level_controller.h"
#include "game/level/monstr_controller.h"

namespace game {

TC_REGISTER_COMPONENT(NibboController) {
  using T = NibboController;
  t.Field("nibbo", &T::nibbo)
      .Field("srNibbo", &T::srNibbo)
      .Field("minY", &T::minY)
      .Field("maxY", &T::maxY)
      .Field("ignoreMonsterDeadDelay", &T::ignoreMonsterDeadDelay)
      .Field("delayBeforeDown", &T::delayBeforeDown)
      .Field("audioSourceNibboUp", &T::audioSourceNibboUp)
      .Field("audioSourceNibboDown", &T::audioSourceNibboDown)
      .Method("ButtonPressedMessage", &T::ButtonPressedMessage);
}

TC_REGISTER_COMPONENT(NibboTriggerController) { t.Field("forMessage", &NibboTriggerController::forMessage); }

namespace {
constexpr const char* kDownCall = "_DownAfterPause";
}

float NibboController::height() const {
  eng::SceneObject* stake = nibbo.Get();
  return stake ? stake->transform().localPosition().y : 0;
}

void NibboController::SetHeight(float y) {
  eng::SceneObject* stake = nibbo.Get();
  if (!stake) return;
  eng::Vec3 p = stake->transform().localPosition();
  p.y = y;
  stake->transform().SetLocalPosition(p);
}

void NibboController::Awake() {
  // The stake starts lowered, whatever height the scene gave it.
  SetHeight(minY);
  if (eng::SpriteRenderer* blood = srNibbo.Get()) {
    eng::Color c = GameManager::Instance().bloodColor;
    blood->color = c;
    // The blood has its colour from the start but stays hidden until Kill strikes a monster.
    blood->SetEnabled(false);
  }
}

void NibboController::StopMoving() {
  if (_moving) StopRoutine(_moving);
  _moving = {};
}

void NibboController::ButtonPressedMessage() {
  LevelController* level = LevelController::levelController.Get();
  if (!level) return;
  StopMoving();
  // A new rise also restarts the time the stake stays up.
  CancelInvoke(kDownCall);
  _moving = StartRoutine(Rise());
  level->ReportActionCP(&gameObject());
  GameManager::Instance().PlaySound(audioSourceNibboUp.Get());
}

eng::Routine NibboController::Rise() {
  // The loop stops within one step of the top, so the stake never passes maxY. With a step of 0.3
  // and maxY = 1 it goes 0.3, 0.6, 0.9 and is then set to 1.
  while (height() < maxY - kRiseStep) {
    SetHeight(height() + kRiseStep);
    co_await eng::NextFrame();
  }
  SetHeight(maxY);
  // The pause is counted from the moment the stake reaches the top, not from the press.
  Invoke(kDownCall, delayBeforeDown, [this] { _DownAfterPause(); });
  _moving = {};
}

void NibboController::_DownAfterPause() {
  StopMoving();
  GameManager::Instance().PlaySound(audioSourceNibboDown.Get());
  _moving = StartRoutine(Lower());
}

eng::Routine NibboController::Lower() {
  while (height() > minY) {
    SetHeight(height() - kLowerStep);
    co_await eng::NextFrame();
  }
  // The last step may end a little below minY, so the exact height is restored here.
  SetHeight(minY);
  _moving = {};
}

void NibboController::Kill(eng::Collider* collider) {
  if (!collider) return;
  eng::SceneObject& o = collider->gameObject();
  if (o.CompareTag("Monster")) {
    if (auto* monster = o.GetComponent<MonstrController>()) {
      // Must be set before KillWithSharp, which reads it: at zero the monster starts to sink
      // within the same call.
      if (ignoreMonsterDeadDelay) monster->delayBeforeSharpKill = 0;
      monster->KillWithSharp();
      if (eng::SpriteRenderer* blood = srNibbo.Get()) blood->SetEnabled(true);
    }
  } else if (o.CompareTag("MonstersBox")) {
    // The box is passed as its own source, just as its KillWithSharp does, and is reached through
    // the base class.
    if (auto* box = o.GetComponent<BaseActor>()) box->Explode(&o);
  } else if (o.CompareTag("CannonBall")) {
    if (auto* bomb = o.GetComponent<CannonBallController>()) bomb->Explode(&gameObject());
  } else if (o.CompareTag("Glass")) {
    SharpHitGlass(*collider, gameObject());
  }
}

void NibboTriggerController::OnTriggerEnter(eng::Collider& other) {
  eng::SceneObject* target = forMessage.Get();
  // Contacts are ignored while there is no level or no stake to report to.
  if (!target || !LevelController::levelController) return;
  if (auto* stake = target->GetComponent<NibboController>()) stake->Kill(&other);
}

}  // namespace game
