/*
 * Carries a bomb from set-up to blast. InitBomb prepares the clip, the mass and an inactive
 * explosion object, and MakeBombLive starts the watch for falling out; a cannon calls both itself,
 * while a placed bomb gets them from Start. From then on a contact either lights the fuse, whose
 * last frame calls ExplodeBomb, or calls ExplodeBomb directly. Explode is the single place where
 * the parked explosion is released, and OnDestroy disposes of one that was not used.
 */
#include "game/level/cannon_ball_controller.h"

#include "engine/audio/sound_source.h"
#include "engine/base/log.h"
#include "engine/base/rng.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_types.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene/reflection.h"
#include "engine/scene/scene_loader.h"
#include "game/level/explosion_controller.h"
#include "game/level/level_controller.h"

namespace game {

TC_REGISTER_COMPONENT_BASE(CannonBallController, MovieClipBase) {
  t.Field("radiusExplosion", &CannonBallController::radiusExplosion)
      .Field("pushPower", &CannonBallController::pushPower)
      .Field("koeffForAnimation", &CannonBallController::koeffForAnimation)
      .Field("sleepWhenStart", &CannonBallController::sleepWhenStart)
      .Field("cannonBallMass", &CannonBallController::cannonBallMass)
      .Field("explosionTemplate", &CannonBallController::explosionTemplate)
      .Field("bombAS", &CannonBallController::bombAS)
      .Field("explosionByContact", &CannonBallController::explosionByContact)
      .Method("InitBomb", &CannonBallController::InitBomb)
      .Method("MakeBombLive", &CannonBallController::MakeBombLive)
      .Method("CanBeIgnited", &CannonBallController::CanBeIgnited)
      .Method("Ignite", &CannonBallController::Ignite)
      .Method("ExplodeBomb", &CannonBallController::ExplodeBomb);
}

// Falls back to a lookup while the handle is empty, so the body can be had before it is cached.
// The result can be null, and callers test it.
eng::RigidBody* CannonBallController::GetBombRigidBody() const {
  if (eng::RigidBody* body = _rigidBody.Get()) return body;
  return GetComponent<eng::RigidBody>();
}

void CannonBallController::Start() {
  if (_isInited) return;  // fired by a cannon, set up already
  InitBomb();
  MakeBombLive();
  if (sleepWhenStart)
    if (eng::RigidBody* body = GetBombRigidBody()) {
      // The set-up gave the collider its own material; rebuilding the shape for it would wake
      // the body again, so the physics takes the change before the bomb is put to sleep.
      eng::Physics::SyncTransforms();
      body->Sleep();
    }
  // Until this fires, ordinary contacts do not light the bomb, so touching its support as the
  // level begins is harmless. Boss contacts and explosionByContact do not wait for it.
  Invoke("CanBeIgnited", kPlacedIgniteDelay, [this] { CanBeIgnited(); });
}

void CannonBallController::InitBomb() {
  _isInited = true;
  // The shared order is used first and raised afterwards: after a level start the first bomb draws
  // at -30000 and the second at -29950.
  InitMovieClipBase(order, true);
  order += kOrderStep;

  if (eng::RigidBody* body = GetBombRigidBody()) body->SetMass(cannonBallMass);

  // Each early return from here on leaves _explosionController empty, and Explode then just
  // removes the bomb.
  if (explosionTemplate.path.empty()) {
    eng::Log::Error("bomb \"", name(), "\" has no explosion template; it will vanish without a blast");
    return;
  }
  eng::SceneObject* object = eng::Instantiate(explosionTemplate, kParkingPlace);
  if (!object) return;  // the loader said why
  auto* explosion = object->GetComponent<ExplosionController>();
  if (!explosion) {
    eng::Log::Error("explosion template \"", explosionTemplate.path, "\" has no ExplosionController");
    eng::Destroy(object);
    return;
  }
  // Radius and power are handed over before InitExplosion, and the object is switched off only
  // after that call. It then waits at the parking place until Explode moves it to the bomb.
  explosion->explosionRadius = radiusExplosion;
  explosion->pushPower = pushPower;
  explosion->InitExplosion();
  object->SetActive(false);
  _explosionController = explosion;
}

void CannonBallController::MakeBombLive() {
  // Each bomb draws its own period, so the checks of many bombs spread out. A bomb that drops
  // below the limit just after a check can stay for up to another 4 seconds.
  float period = eng::Rng::Global().Range(2.0f, 4.0f);
  InvokeRepeating("_CheckFallOut", 2.0f, period, [this] { _CheckFallOut(); });
}

void CannonBallController::_CheckFallOut() {
  // A lit bomb that drops off the level still goes off where its fuse ends.
  if (!_isIgnited && transform().position().y < kFallOutHeight) DestroyMovieClip();
}

void CannonBallController::OnCollisionEnter(const eng::Collision& collision) {
  eng::Collider* other = collision.collider;
  if (!other) return;
  // Tested before the fuse conditions, so such a contact also cuts short a fuse that is already
  // burning and ignores the delay of a placed bomb.
  if (other->gameObject().CompareTag("BossMonster") || explosionByContact) {
    _isIgnited = true;
    ExplodeBomb();
    return;
  }
  // There is no speed threshold: the gentlest touch of something solid lights the fuse.
  if (!_isIgnited && _canBeIgnited && !other->isTrigger) Ignite();
}

void CannonBallController::Ignite() {
  LevelController* level = LevelController::levelController.Get();
  // Returning before _isIgnited is set leaves the bomb unlit, so _CheckFallOut can still remove
  // it.
  if (!level || level->IsLevelPassed()) return;
  _isIgnited = true;
  // The end of the clip is what sets the bomb off, so the frame delay decides the length of the
  // fuse: a koeffForAnimation of 2 makes it burn twice as long.
  if (AnimationMovieClipController* clip = GetAnimationOfMovieClip())
    clip->PlayAnimation("start", ClipCallback(this, &CannonBallController::ExplodeBomb), false, false, 1,
                        delayBetweenFrames * koeffForAnimation);
  if (eng::SoundSource* fuse = bombAS.Get()) {
    fuse->pitch = eng::Rng::Global().Range(0.4f, 2.4f);
    fuse->Play();
  }
}

void CannonBallController::ExplodeBomb() {
  LevelController* level = LevelController::levelController.Get();
  if (!level) return;
  if (level->IsLevelPassed())
    if (AnimationMovieClipController* clip = GetAnimationOfMovieClip()) clip->SetConcreteFrame("first", 0);
  // A fuse lit before the win still ends here; the test above only puts the clip back to its first
  // frame.
  Explode(nullptr);
}

void CannonBallController::Explode(eng::SceneObject*) {
  if (_isDying) return;
  // Set before the blast, so that if the explosion reaches back to this bomb the nested call
  // returns at once.
  _isDying = true;
  // The body stops answering to forces and the collider goes off before the explosion appears on
  // the same spot.
  if (eng::RigidBody* body = GetBombRigidBody()) body->SetIsKinematic(true);
  if (eng::Collider* collider = GetComponent<eng::Collider>()) collider->SetEnabled(false);

  if (ExplosionController* explosion = _explosionController.Get()) {
    // Moved while still inactive, so the explosion does not become active at the parking place.
    explosion->transform().SetPosition(transform().position());
    explosion->gameObject().SetActive(true);
    explosion->Blow();
  }
  DestroyMovieClip();
}

// Also runs after a normal blast, where `blowing` is what keeps the explosion from being destroyed
// along with its bomb.
void CannonBallController::OnDestroy() {
  // A bomb that leaves without going off takes its parked explosion with it.
  if (ExplosionController* explosion = _explosionController.Get())
    if (!explosion->blowing) eng::Destroy(&explosion->gameObject());
}

}  // namespace game
