/*
 * Runs a blob from idling to its burst. A repeating call now and then plays an idle clip, while
 * Update watches for a tap. A tap or the loss of its lives leads to _Break, which takes the blob
 * out of play and starts the burst clip; a set frame of that clip calls _Push, and its end books
 * the removal. _blobed marks the burst as begun and stops idling, taps and a second burst.
 */
#include "game/level/blob_controller.h"

#include "engine/audio/sound_source.h"
#include "engine/base/rng.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/camera.h"
#include "engine/scene/reflection.h"
#include "game/core/game_manager.h"
#include "game/level/level_controller.h"
#include "game/level/tap_on_object.h"
#include "game/level/tutorial_hand_controller.h"
#include "platform/profile.h"

namespace game {

TC_REGISTER_COMPONENT_BASE(BlobController, MovieClipBase) {
  using T = BlobController;
  t.Field("radiusBlow", &T::radiusBlow)
      .Field("powerOfPush", &T::powerOfPush)
      .Field("touchArea", &T::touchArea)
      .Field("tutorialHand", &T::tutorialHand)
      .Field("_hardCollider", &T::_hardCollider)
      .Field("explodeClip", &T::explodeClip)
      .Field("blobAS", &T::blobAS)
      .Field("_idleAnimations", &T::_idleAnimations);
}

namespace {
constexpr const char* kIdleCall = "_TryIdle";
}

void BlobController::Start() {
  if (_set) return;
  _set = true;
  if (!_isBaseInited) InitMovieClipBase(0, false);
  if (!_hardCollider) _hardCollider = eng::Handle<eng::Collider>(GetComponent<eng::Collider>());
  auto& rng = eng::Rng::Global();
  float first = rng.Range(2.0f, 5.0f);
  // Drawn once, so each blob keeps a steady beat of its own.
  float period = rng.Range(2.0f, 4.0f);
  InvokeRepeating(kIdleCall, first, period, [this] { _TryIdle(); });
}

void BlobController::_TryIdle() {
  AnimationMovieClipController* clip = GetAnimationOfMovieClip();
  if (_blobed || !clip || !baseReady() || clip->isPlaying() || _idleAnimations.empty()) return;
  auto& rng = eng::Rng::Global();
  // One call in three plays something, and each list entry is equally likely, so repeating an
  // entry gives it weight. With the default list "signal" comes up in 1/3 * 1/4 = 1/12 of the free
  // calls.
  if (rng.RangeInt(1, 3, eng::Upper::Inclusive) != 1) return;
  const VoAnim& anim = _idleAnimations[rng.RangeInt(0, static_cast<int>(_idleAnimations.size()), eng::Upper::Exclusive)];
  clip->PlayAnimation(anim.name, nullptr, true, false, std::max(1, anim.times), delayBetweenFrames);
}

void BlobController::Update() {
  if (_blobed) return;
  GameState state = GameManager::Instance().gameState;
  // Taps made during a pause or an advert must not burst the blob behind it.
  if (state == GameState::PAUSE || state == GameState::AD_SHOWING) return;
  if (_TapHitsMe()) _Break();
}

bool BlobController::_TapHitsMe() const { return TapLandsOn(gameObject(), touchArea); }

void BlobController::_Break() {
  LevelController* level = LevelController::levelController.Get();
  // Without a level nothing has been changed yet, so the blob stays whole and can still be burst
  // later.
  if (_blobed || !level) return;
  CancelInvoke(kIdleCall);
  if (eng::SoundSource* source = blobAS.Get()) {
    if (explodeClip) source->clip = explodeClip;
    source->Play();
  }
  _blobed = true;
  _isDying = true;
  level->ReportDyingCP(&gameObject());
  // The collider goes off before _Push casts its rays from the blob's centre, where it would be
  // the first thing in their way.
  if (eng::Collider* hard = _hardCollider.Get()) hard->SetEnabled(false);
  if (eng::RigidBody* body = GetComponent<eng::RigidBody>()) body->SetIsKinematic(true);
  if (TutorialHandController* hand = tutorialHand.Get()) hand->BrickOfEliminatorHandExposed();
  AnimationMovieClipController* clip = GetAnimationOfMovieClip();
  // The clip's end comes later, when the blob may already be gone, so the callback holds a handle
  // and not the bare pointer.
  eng::Handle<BlobController> self(this);
  auto afterEnd = [self] {
    if (BlobController* b = self.Get()) eng::Destroy(&b->gameObject(), kRemoveAfterBurst);
  };
  if (clip && baseReady() &&
      clip->PlayAnimation(kBurstSequence, afterEnd, false, false, 1, delayBetweenFrames, kShoveFrame,
                          ClipCallback(this, &BlobController::_Push)))
    return;
  // Without its burst clip the blob still shoves and goes.
  _Push();
  afterEnd();
}

// Shoves each actor in radiusBlow that has a body and at least one explosion point in clear view
// of the centre. One visible point is enough, so an actor half behind a wall gets the full shove.
void BlobController::_Push() {
  transform().SetRotation(0);
  // Objects on these layers give no cover: the rays pass through them.
  const eng::LayerMask mask = ~eng::LayerMask::GetMask({"Monster", "PieceLayer", "NoRaycast", "SawTrigger"});
  const eng::Vec2 centre = transform().position().xy();
  shoved = 0;
  for (eng::Collider* collider : eng::Physics::OverlapCircle(centre, radiusBlow)) {
    eng::SceneObject& object = collider->gameObject();
    BaseActor* actor = object.GetComponent<BaseActor>();
    if (!actor || actor == this) continue;
    bool reached = false;
    for (const eng::Vec3& local : actor->GetPointsForExplosion()) {
      eng::Vec2 point = actor->transform().TransformPoint(local.xy());
      eng::Vec2 toPoint = point - centre;
      float distance = toPoint.Length();
      // A point on the centre itself gives the ray no direction; it counts as reached.
      if (distance <= 1e-6f) {
        reached = true;
        break;
      }
      eng::RaycastHit hit = eng::Physics::Raycast(centre, toPoint, distance, mask);
      // Nothing in the way, or the actor's own collider as the first hit, both mean the point is
      // seen.
      if (!hit || hit.collider == collider) {
        reached = true;
        break;
      }
    }
    if (!reached) continue;
    if (auto* body = object.GetComponent<eng::RigidBody>()) {
      // Not normalised: what stands farther is shoved harder.
      body->AddImpulse((object.transform().position().xy() - centre) * powerOfPush);
      ++shoved;
    }
  }
}

}  // namespace game
