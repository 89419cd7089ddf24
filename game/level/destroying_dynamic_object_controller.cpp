/*
 * Takes a block from its first crack stage to flying fragments. Collisions, explosions, fire and
 * killing objects enter by different methods, but they either advance the stage or ask for a
 * break, and each break ends in _ExplodeWithPiece. That method uses the blow position stored by
 * the caller beforehand, and _exploded lets it succeed once. A breaking collision waits out a
 * short delay first, during which other collisions are ignored.
 */
#include "game/level/destroying_dynamic_object_controller.h"

#include "engine/audio/sound_source.h"
#include "engine/base/rng.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_types.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene/reflection.h"
#include "game/level/level_controller.h"
#include "game/level/piece_controller.h"

namespace game {

TC_REGISTER_COMPONENT_BASE(DestroyingDynamicObjectController, MovieClipBase) {
  using T = DestroyingDynamicObjectController;
  t.Field("sensitivity", &T::sensitivity)
      .Field("sensitivity2", &T::sensitivity2)
      .Field("pushPiecesForce", &T::pushPiecesForce)
      .Field("piecesRandomDirection", &T::piecesRandomDirection)
      .Field("canCrackFromHit", &T::canCrackFromHit)
      .Field("breakFromSharp", &T::breakFromSharp)
      .Field("delayBeforeBrokeFromHit", &T::delayBeforeBrokeFromHit)
      .Field("audioSource", &T::audioSource)
      .Field("crackSounds", &T::crackSounds)
      .Field("breakSounds", &T::breakSounds)
      .Field("skipFirstSharpHit", &T::skipFirstSharpHit)
      .Field("canCrackSound", &T::canCrackSound)
      .Field("canBreakSound", &T::canBreakSound);
}

void DestroyingDynamicObjectController::Start() {
  InitMovieClipBase(0, false);
  _pieceControllers = ChildPieces(gameObject());
  StartRoutine(_PreparePieces());
  if (AnimationMovieClipController* clip = GetAnimationOfMovieClip()) {
    // Without a clip the count stays 0, so the first call to _NextFrame shatters the block.
    _totalFrames = clip->GetFrameCountOfAnimation(kStagesSequence);
    clip->SetConcreteFrame(kPartsSequence, _currentFrame);
    clip->SetConcreteFrame(kStagesSequence, _currentFrame);
  }
}

eng::Routine DestroyingDynamicObjectController::_PreparePieces() {
  PieceList list = _pieceControllers;
  for (const auto& handle : list) {
    if (PieceController* piece = handle.Get()) {
      if (!piece->pieceInited()) piece->InitPiece();
      // Shattered already: the fragment is flying and must stay shown.
      if (!_exploded) piece->gameObject().SetActive(false);
    }
    // Preparation is spread out, one fragment per frame, so an early break can overtake it.
    co_await eng::NextFrame();
  }
}

void DestroyingDynamicObjectController::OnCollisionEnter(const eng::Collision& collision) {
  if (_isDelayingBeforeBrokeFromHit || _exploded) return;
  eng::SceneObject* other = collision.gameObject;
  BaseActor* actor = other ? other->GetComponent<BaseActor>() : nullptr;
  // The collider that was hit may sit on an object without an actor; the one owning the rigid body
  // is tried next, and then also supplies the tag and the blow position.
  if (!actor && collision.rigidbody) {
    other = &collision.rigidbody->gameObject();
    actor = other->GetComponent<BaseActor>();
  }
  if (actor && breakFromSharp && other->CompareTag("Sharp")) InstantBreak(collision.collider);
  if (!canCrackFromHit || !actor) return;

  float speed = collision.relativeVelocity.Length();
  // With the default limits a light body does nothing at 300, cracks the block at 400 and breaks
  // it at 501; a heavy one breaks it at any speed.
  if (actor->isHeavy || speed > sensitivity2) {
    InstantBreak(collision.collider);
  } else if (speed > sensitivity) {
    if (canCrackSound) _PlayOneOf(crackSounds);
    _NextFrame(other);
  }
}

void DestroyingDynamicObjectController::InstantBreak(eng::Collider* pCollider) {
  if (_isDelayingBeforeBrokeFromHit || _exploded) return;
  // The position is copied now, because the collider may be gone when the delay ends.
  _explosionPosition = pCollider ? pCollider->transform().position().xy() : transform().position().xy();
  _isDelayingBeforeBrokeFromHit = true;
  Invoke("_BreakAfterDelay", delayBeforeBrokeFromHit, [this] { _BreakAfterDelay(); });
}

void DestroyingDynamicObjectController::_BreakAfterDelay() {
  // Must be cleared first: _ExplodeWithPiece refuses to run while the delay flag is set.
  _isDelayingBeforeBrokeFromHit = false;
  _ExplodeWithPiece();
}

void DestroyingDynamicObjectController::_NextFrame(eng::SceneObject* blow) {
  ++_currentFrame;
  // With 4 stages, the first three calls show frames 1, 2 and 3, and the fourth shatters the
  // block.
  if (_currentFrame < _totalFrames) {
    if (AnimationMovieClipController* clip = GetAnimationOfMovieClip()) clip->SetConcreteFrame(kStagesSequence, _currentFrame);
    return;
  }
  _explosionPosition = (blow ? blow->transform() : transform()).position().xy();
  _ExplodeWithPiece();
}

void DestroyingDynamicObjectController::Explode(eng::SceneObject* object) {
  if (_exploded) return;
  // Without a blow object the fragments fly away from the block's own middle.
  _explosionPosition = (object ? object->transform() : transform()).position().xy();
  if (canCrackFromHit) _ExplodeWithPiece();
  else _NextFrame(object);
}

void DestroyingDynamicObjectController::DecreaseLiveMovieClip() {
  if (!_exploded) _NextFrame(&gameObject());
}

void DestroyingDynamicObjectController::InstantBreaking(eng::SceneObject* object) {
  // Such a block is broken by OnCollisionEnter through its "Sharp" check instead.
  if (breakFromSharp) return;
  if (skipFirstSharpHit) {
    skipFirstSharpHit = false;
    return;
  }
  // Forces Explode to shatter at once rather than wear down one stage. Clearing the delay flag
  // lets that through even with a delayed break pending; the pending call then finds _exploded set
  // and does nothing.
  canCrackFromHit = true;
  _isDelayingBeforeBrokeFromHit = false;
  Explode(object);
}

void DestroyingDynamicObjectController::_ExplodeWithPiece() {
  LevelController* level = LevelController::levelController.Get();
  // Returning before _exploded is set means a break attempted without a level can be tried again.
  if (!level || _isDelayingBeforeBrokeFromHit || _exploded) return;
  _exploded = true;
  level->ReportDyingCP(&gameObject());
  if (canBreakSound) _PlayOneOf(breakSounds);

  // Turned off before the fragments are released, so they do not collide with the block they came
  // from.
  if (eng::Collider* collider = GetComponent<eng::Collider>()) collider->SetEnabled(false);
  eng::SceneObject* picture = GetMainChild();
  if (picture) picture->SetActive(false);

  ReleasePieces(_pieceControllers, gameObject().parent());
  StartRoutine(PushPiecesAway(_pieceControllers, _explosionPosition, pushPiecesForce, piecesRandomDirection));

  DestroyJointsReferences();
  if (eng::RigidBody* body = GetComponent<eng::RigidBody>()) eng::Destroy(body);
  if (eng::Collider* collider = GetComponent<eng::Collider>()) eng::Destroy(collider);
  // The body and collider were just destroyed, so the stored handles to them are dropped too.
  _rigidBody.Reset();
  _collider.Reset();
  Invoke("DestroyMovieClip", kRemoveAfterBreak, [this] { DestroyMovieClip(); });
}

void DestroyingDynamicObjectController::_PlayOneOf(const std::vector<eng::SoundClipRef>& clips) {
  eng::SoundSource* source = audioSource.Get();
  if (!source || clips.empty()) return;
  const eng::SoundClipRef& clip =
      clips[eng::Rng::Global().RangeInt(0, static_cast<int>(clips.size()), eng::Upper::Exclusive)];
  if (clip) source->PlayOneShot(clip);
}

}  // namespace game
