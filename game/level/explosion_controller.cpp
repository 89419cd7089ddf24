#include "game/level/explosion_controller.h"

#include <cmath>

#include "engine/audio/sound_source.h"
#include "engine/base/log.h"
#include "engine/base/rng.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene/reflection.h"
#include "game/core/constants.h"
#include "game/core/notification_center.h"

namespace game {

TC_REGISTER_COMPONENT_BASE(ExplosionController, MovieClipBase) {
  t.Field("explosionRadius", &ExplosionController::explosionRadius)
      .Field("pushPower", &ExplosionController::pushPower)
      .Field("explosionSounds", &ExplosionController::explosionSounds)
      .Field("audioSource", &ExplosionController::audioSource)
      .Method("InitExplosion", &ExplosionController::InitExplosion)
      .Method("Blow", &ExplosionController::Blow);
}

namespace {

// What a blast never pushes: these are exploded (or ignore it) instead.
bool NeverPushed(const eng::SceneObject& object) {
  for (const char* tag : {"Monster", "CannonBall", "Barrel", "ChainLink", "MonstersBox", "BossMonster"})
    if (object.CompareTag(tag)) return true;
  return false;
}

}  // namespace

void ExplosionController::InitExplosion() { InitMovieClipBase(0, false); }

void ExplosionController::Blow() {
  if (blowing) return;
  blowing = true;
  transform().SetRotation(static_cast<float>(eng::Rng::Global().RangeInt(0, 360, eng::Upper::Exclusive)));

  AnimationMovieClipController* clip = GetAnimationOfMovieClip();
  if (!clip || !clip->PlayAnimation("onlyOneAnimation", ClipCallback(this, &ExplosionController::_DestroyExplosionClip),
                                    false, false, 1, delayBetweenFrames, kBlastFrame,
                                    ClipCallback(this, &ExplosionController::_KillAround))) {
    eng::Log::Error("explosion \"", name(), "\" cannot play its clip; it does no harm");
    _DestroyExplosionClip();
  }

  eng::SoundSource* source = audioSource.Get();
  if (!source) source = GetComponent<eng::SoundSource>();
  if (source && !explosionSounds.empty()) {
    int i = eng::Rng::Global().RangeInt(0, static_cast<int>(explosionSounds.size()), eng::Upper::Exclusive);
    source->clip = explosionSounds[static_cast<size_t>(i)];
    source->Play();
  }
}

void ExplosionController::_DestroyExplosionClip() {
  if (eng::SceneObject* picture = GetMainChild()) picture->SetActive(false);
  eng::Destroy(&gameObject(), kLingerSeconds);
}

void ExplosionController::_KillAround() {
  NotificationCenter::getI().postNotification(Constants::EXPLOSION_NOTIFY, &gameObject());

  // What a blast cannot see through: everything but monsters, fragments, fire and the layers
  // that are made to be seen through.
  const eng::LayerMask sight = ~eng::LayerMask::GetMask({"Monster", "PieceLayer", "NoRaycast", "SawTrigger", "Fire"});
  const eng::Vec2 centre = transform().position().xy();

  std::vector<eng::Handle<BaseActor>> reached;
  for (eng::Collider* collider : eng::Physics::OverlapCircle(centre, explosionRadius)) {
    eng::SceneObject& object = collider->gameObject();
    BaseActor* actor = object.GetComponent<BaseActor>();
    if (!actor || actor->GetPointsForExplosion().empty()) continue;

    bool seen = false;
    for (const eng::Vec3& local : actor->GetPointsForExplosion()) {
      eng::Vec2 point = actor->transform().TransformPoint(local.xy());
      eng::Vec2 toPoint = point - centre;
      float distance = toPoint.Length();
      if (distance <= 1e-6f) {  // the point is the centre itself: nothing can stand between
        seen = true;
        break;
      }
      eng::RaycastHit hit = eng::Physics::Raycast(centre, toPoint, distance, sight);
      if (!hit || hit.collider == collider) {
        seen = true;
        break;
      }
    }
    if (!seen) continue;

    // Spikes are pushed but never blown up.
    if (!object.CompareTag("Sharp")) reached.emplace_back(actor);
    if (auto* body = object.GetComponent<eng::RigidBody>(); body && !NeverPushed(object)) {
      // Farther bodies are pushed harder, up to the edge of the blast.
      body->AddImpulse((object.transform().position().xy() - centre) * pushPower);
    }
  }

  // An actor with several colliders in range is exploded once per collider; actors guard
  // against a second explosion themselves.
  for (auto& handle : reached)
    if (BaseActor* actor = handle.Get()) actor->Explode(&gameObject());
}

}  // namespace game
