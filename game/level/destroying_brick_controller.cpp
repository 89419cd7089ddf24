/*
 * Creates a brick's fragments hidden ahead of time, so that breaking it has only to place and
 * launch them. Each frame outside pause and ads looks for a tap; an accepted tap goes to the
 * brick's group if it has one, which calls back into Break, or straight to Break. Break runs the
 * crush clip, whose callbacks release the fragments and later hide the picture and schedule
 * removal. The _breaked flag makes this path run once and silences the idle signals.
 */
#include "game/level/destroying_brick_controller.h"

#include <algorithm>

#include "engine/audio/sound_source.h"
#include "engine/base/log.h"
#include "engine/base/rng.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/camera.h"
#include "engine/scene/reflection.h"
#include "engine/scene/scene_loader.h"
#include "game/core/game_manager.h"
#include "game/level/destroying_bricks_pool.h"
#include "game/level/level_controller.h"
#include "game/level/tap_on_object.h"
#include "game/level/piece_controller.h"
#include "game/level/tutorial_hand_controller.h"
#include "platform/profile.h"

namespace game {

TC_REGISTER_COMPONENT_BASE(DestroyingBrickController, MovieClipBase) {
  using T = DestroyingBrickController;
  t.Field("brickForPool", &T::brickForPool)
      .Field("_hardCollider", &T::_hardCollider)
      .Field("touchArea", &T::touchArea)
      .Field("piecesForBrick", &T::piecesForBrick)
      .Field("tutorialHand", &T::tutorialHand)
      .Field("brickAS", &T::brickAS)
      .Field("_idleAnimations", &T::_idleAnimations)
      .Method("IdleAnimation", &T::IdleAnimation)
      .Method("Break", &T::Break);
}

namespace {
// Start schedules under this name and both SetBrickAsPartOfPool and Break cancel by it, so the
// calls must keep sharing it.
constexpr const char* kIdleCall = "IdleAnimation";
}

void DestroyingBrickController::Start() {
  InitMovieClipBase(0, false);
  auto& rng = eng::Rng::Global();
  // The group may start before or after its bricks. If it came first, this flag is already set and
  // no timer is made; if it comes later, SetBrickAsPartOfPool cancels the timer made here.
  if (!_isPartOfAllBricksDestroyingPool) {
    float first = rng.Range(3.0f, 5.0f);
    float period = rng.Range(2.0f, 4.0f);
    InvokeRepeating(kIdleCall, first, period, [this] { _IdleTick(); });
  }

  const int templates = static_cast<int>(piecesForBrick.size());
  int n = templates;
  // With 6 templates this picks 3 to 5 fragments; with 3 or 4 it is 3; with fewer, all are used
  // after an error is logged. The loop below takes templates from the front of the list, so the
  // last ones appear least often.
  if (templates >= kMinFragments + 2) {
    n = rng.RangeInt(kMinFragments, templates - 1, eng::Upper::Inclusive);
  } else if (templates >= kMinFragments) {
    n = kMinFragments;
  } else {
    eng::Log::Error("tap brick \"", name(), "\" has ", templates, " fragment templates; it needs at least ", kMinFragments);
  }
  // Integer halving: 5 fragments become 2, 3 become 1, and a single one becomes none.
  if (GameManager::Instance().isLowDevice) n /= 2;

  _pieceControllers.clear();
  for (int i = 0; i < n; ++i) {
    float turn = static_cast<float>(rng.RangeInt(0, 359, eng::Upper::Inclusive));
    eng::SceneObject* object = eng::Instantiate(piecesForBrick[i], transform().position(), nullptr, turn);
    if (!object) continue;
    auto* piece = object->GetComponent<PieceController>();
    if (!piece) {
      eng::Log::Error("tap brick \"", name(), "\": fragment template \"", piecesForBrick[i].path, "\" has no PieceController");
      eng::Destroy(object);
      continue;
    }
    piece->InitPiece();
    // The launch is rolled here and kept on the piece until _SpreadPieces uses it: up to 4 to
    // either side, with a constant 4 upwards.
    piece->preBakedVectorOfForce = {rng.Range(-4.0f, 4.0f), 4.0f};
    piece->prebakedTorque = rng.Range(-0.1f, 0.1f);
    piece->prebakedDeltaPosition = {rng.Range(-0.1f, 0.1f), rng.Range(-0.1f, 0.1f), 0};
    object->SetActive(false);
    _pieceControllers.emplace_back(piece);
  }

  Invoke("_CanBeTouched", kTouchDelay, [this] { _canBeTouched = true; });
}

void DestroyingBrickController::SetBrickAsPartOfPool(DestroyingBricksPool* pool) {
  if (!brickForPool) return;
  CancelInvoke(kIdleCall);
  _poolController = eng::Handle<DestroyingBricksPool>(pool);
  _isPartOfAllBricksDestroyingPool = pool != nullptr;
}

void DestroyingBrickController::_IdleTick() {
  // A tick that falls while a clip is still playing is dropped, so a brick's own timer does not
  // restart it. Calls from the group go directly to IdleAnimation and skip this check.
  AnimationMovieClipController* clip = GetAnimationOfMovieClip();
  if (clip && !clip->isPlaying()) IdleAnimation();
}

void DestroyingBrickController::IdleAnimation() {
  AnimationMovieClipController* clip = GetAnimationOfMovieClip();
  if (_breaked || !clip || _idleAnimations.empty()) return;
  const VoAnim& anim =
      _idleAnimations[eng::Rng::Global().RangeInt(0, static_cast<int>(_idleAnimations.size()), eng::Upper::Exclusive)];
  // A times value of 0 or less set in the scene is raised to 1.
  clip->PlayAnimation(anim.name, nullptr, true, false, std::max(1, anim.times), delayBetweenFrames);
}

void DestroyingBrickController::Update() {
  GameState state = GameManager::Instance().gameState;
  if (state == GameState::PAUSE || state == GameState::AD_SHOWING) return;
  if (_TapHitsMe()) Tapped();
}

bool DestroyingBrickController::_TapHitsMe() const { return TapLandsOn(gameObject(), touchArea); }

void DestroyingBrickController::Tapped() {
  if (!_canBeTouched || _breaked) return;
  DestroyingBricksPool* pool = _poolController.Get();
  // If the group can no longer be reached through its handle, the brick breaks alone.
  if (_isPartOfAllBricksDestroyingPool && pool) pool->BrickTouched();
  else Break();
}

void DestroyingBrickController::Break() {
  LevelController* level = LevelController::levelController.Get();
  // Without a level nothing has changed yet, so a later call can still break the brick.
  if (!level || _breaked) return;
  CancelInvoke(kIdleCall);
  _breaked = true;
  if (eng::Collider* collider = _hardCollider.Get()) collider->SetEnabled(false);
  // With its solid collider off a dynamic body would drop through the floor; a kinematic one stays
  // put while the picture crumbles.
  if (eng::RigidBody* body = GetComponent<eng::RigidBody>()) body->SetIsKinematic(true);
  level->ReportDyingCP(&gameObject());
  if (TutorialHandController* hand = tutorialHand.Get()) hand->BrickOfEliminatorHandExposed();
  if (eng::SoundSource* sound = brickAS.Get()) sound->Play();

  AnimationMovieClipController* clip = GetAnimationOfMovieClip();
  if (!clip || !clip->PlayAnimation(kCrushSequence, ClipCallback(this, &DestroyingBrickController::_AfterCrush), false,
                                    false, 1, delayBetweenFrames, 1,
                                    ClipCallback(this, &DestroyingBrickController::_StartSpreading))) {
    // Without its crumbling animation the brick still breaks.
    _StartSpreading();
    _AfterCrush();
  }
}

void DestroyingBrickController::_StartSpreading() { StartRoutine(_SpreadPieces()); }

void DestroyingBrickController::_AfterCrush() {
  if (eng::SceneObject* picture = GetMainChild()) picture->SetActive(false);
  Invoke("DestroyMovieClip", kRemoveAfterCrush, [this] { DestroyMovieClip(); });
}

eng::Routine DestroyingBrickController::_SpreadPieces() {
  // The loop is suspended between frames, so it walks its own copy and changes to the member list
  // cannot invalidate it.
  PieceList list = _pieceControllers;
  for (const auto& handle : list) {
    if (PieceController* piece = handle.Get()) {
      piece->LivePiece();
      // Uses the brick's position now, not the one at Start, so fragments appear where the brick
      // has moved to.
      piece->transform().SetPosition(transform().position() + piece->prebakedDeltaPosition);
      piece->gameObject().SetActive(true);
      piece->ApplyImpulse(piece->preBakedVectorOfForce, piece->prebakedTorque);
    }
    // One list entry per frame: 5 fragments take 5 frames to come out.
    co_await eng::NextFrame();
  }
}

}  // namespace game
