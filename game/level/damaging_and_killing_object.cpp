/*
 * Sorts each collider handed to Killing by its object's tag and applies the matching sharp hit:
 * monsters and bombs through their component, monster boxes by message, glass through the shared
 * SharpHitGlass. Killing does not advance the blood stages; that is left to the inherited Explode,
 * and Start only prepares the stage count and picture. Landing effects of the trigger variant run
 * on a separate path, OnCollisionEnter, which never calls Killing.
 */
#include "game/level/damaging_and_killing_object.h"

#include "engine/audio/sound_source.h"
#include "engine/physics/collider.h"
#include "engine/scene/reflection.h"
#include "game/level/cannon_ball_controller.h"
#include "game/level/destroying_dynamic_object_controller.h"
#include "game/level/level_controller.h"
#include "game/level/monstr_controller.h"
#include "game/level/press_dust_controller.h"

namespace game {

TC_REGISTER_COMPONENT_BASE(DamagingAndKillingObject, DamagingObject) {
  t.Field("isNotDamaging", &DamagingAndKillingObject::isNotDamaging)
      .Field("canBreakGlass", &DamagingAndKillingObject::canBreakGlass);
}

TC_REGISTER_COMPONENT_BASE(DamagingAndKillingWithTriggerObject, DamagingObject) {
  using T = DamagingAndKillingWithTriggerObject;
  t.Field("isNotDamaging", &T::isNotDamaging)
      .Field("canExplodeBombs", &T::canExplodeBombs)
      .Field("ignoreMonsterDeadDelay", &T::ignoreMonsterDeadDelay)
      .Field("movieClip", &T::movieClip)
      .Field("minForceToShakeBackground", &T::minForceToShakeBackground)
      .Field("shakeBackground", &T::shakeBackground)
      .Field("shakeSky", &T::shakeSky)
      .Field("dustArray", &T::dustArray)
      .Field("audioSourceO", &T::audioSourceO);
}

// The tag alone is not enough: glass without the block component is left as it is. `by` tells the
// block which object struck it.
void SharpHitGlass(eng::Collider& glass, eng::SceneObject& by) {
  if (auto* block = glass.gameObject().GetComponent<DestroyingDynamicObjectController>()) block->InstantBreaking(&by);
}

namespace {

// A monster box has its own sharp kill; it is reached by name so that boxes need nothing here.
void KillBox(eng::Collider& box) { box.gameObject().SendMessage("KillWithSharp"); }

}  // namespace

// ---- Plain variant ------------------------------------------------------------------------------

void DamagingAndKillingObject::Start() {
  if (!_isBaseInited) InitMovieClipBase(0, false);
  // The stages are counted even when the picture stays as drawn, so that later kills know
  // where the sequence ends.
  if (isNotDamaging) CountDamageFrames();
  else InitDamagingObject();
}

// One tag picks one branch, and an object with any other tag is ignored, as is a null collider.
void DamagingAndKillingObject::Killing(eng::Collider* collider) {
  if (!collider) return;
  eng::SceneObject& other = collider->gameObject();
  if (other.CompareTag("Monster")) {
    if (auto* monster = other.GetComponent<MonstrController>()) monster->KillWithSharp();
  } else if (other.CompareTag("MonstersBox")) {
    KillBox(*collider);
  } else if (other.CompareTag("Glass")) {
    if (canBreakGlass) SharpHitGlass(*collider, gameObject());
  }
}

// ---- Trigger variant ----------------------------------------------------------------------------

void DamagingAndKillingWithTriggerObject::Start() {
  // A plain sprite skips both the clip set-up and the count. Killing still works, since it never
  // touches the clip.
  if (!movieClip) return;
  if (!_isBaseInited) InitMovieClipBase(0, false);
  if (isNotDamaging) CountDamageFrames();
  else InitDamagingObject();
}

void DamagingAndKillingWithTriggerObject::Killing(eng::Collider* collider) {
  if (!collider) return;
  eng::SceneObject& other = collider->gameObject();
  if (other.CompareTag("Monster")) {
    if (auto* monster = other.GetComponent<MonstrController>()) {
      // Written before the kill so that KillWithSharp already finds 0. The value is changed on the
      // monster itself.
      if (ignoreMonsterDeadDelay) monster->delayBeforeSharpKill = 0;
      monster->KillWithSharp();
    }
  } else if (other.CompareTag("MonstersBox")) {
    KillBox(*collider);
  } else if (other.CompareTag("CannonBall")) {
    if (canExplodeBombs)
      if (auto* bomb = other.GetComponent<CannonBallController>()) bomb->Explode(&gameObject());
  } else if (other.CompareTag("Glass")) {
    SharpHitGlass(*collider, gameObject());
  }
}

void DamagingAndKillingWithTriggerObject::OnCollisionEnter(const eng::Collision& collision) {
  LevelController* level = LevelController::levelController.Get();
  if (!level) return;
  // The limit itself is not enough: with the default 5, a hit at 5 does nothing and one at 5.1
  // goes on.
  if (!(collision.relativeVelocity.Length() > minForceToShakeBackground)) return;
  // A bomb striking the weight is not a landing, however fast it comes. A collision without a
  // collider still counts as one.
  if (collision.collider && collision.collider->gameObject().CompareTag("CannonBall")) return;
  if (shakeBackground) level->ShakeBackground();
  if (shakeSky) level->ShakeSky();
  if (eng::SoundSource* thud = audioSourceO.Get()) thud->Play();
  // Handles that no longer lead to a dust object are skipped.
  for (auto& handle : dustArray)
    if (PressDustController* dust = handle.Get()) dust->Dust();
}

}  // namespace game
