/*
 * Gives a fragment its random lifetime and carries out its fade. InitPiece has to run before
 * LivePiece, because it draws the delay that LivePiece passes to the timer and caches the sprite
 * and body used later. The timer itself only raises _isDisappearing; Update then does the fading,
 * frame by frame, until the fragment destroys itself.
 */
#include "game/level/piece_controller.h"

#include "engine/base/rng.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/reflection.h"
#include "game/core/game_manager.h"

namespace game {

TC_REGISTER_COMPONENT_BASE(PieceController, StaticMovieClip) {
  t.Method("InitPiece", &PieceController::InitPiece).Method("LivePiece", &PieceController::LivePiece);
}

void PieceController::InitPiece() {
  InitStaticMovieClip();
  auto& rng = eng::Rng::Global();
  _delayForDisappear = rng.Range(_minDelayForDisappear, _maxDelayForDisappear);
  _deltaForDisappear = rng.Range(kMinDeltaForDisappear, kMaxDeltaForDisappear);
  _rendererPiece = eng::Handle<eng::SpriteRenderer>(spriteRenderer());
  if (eng::SpriteRenderer* renderer = _rendererPiece.Get()) {
    // The fade works on this copy, so a tint given to the sprite later is overwritten once fading
    // starts.
    _colorPiece = renderer->color;
    // Replaces the static order: fragments stack in the order they were made.
    renderer->order = ++order;
  }
  eng::RigidBody* body = GetComponent<eng::RigidBody>();
  rb = eng::Handle<eng::RigidBody>(body);
  if (body) body->SetBullet(!GameManager::Instance().isLowDevice);
  _pieceInited = true;
}

void PieceController::LivePiece() {
  // A repeated call restarts the wait instead of arming a second timer.
  CancelInvoke("_StartDisappear");
  Invoke("_StartDisappear", _delayForDisappear, [this] { _StartDisappear(); });
}

void PieceController::ApplyImpulse(eng::Vec2 impulse, float angularImpulse) {
  eng::RigidBody* body = rb.Get();
  if (!body) return;
  body->AddImpulse(impulse);
  body->AddAngularImpulse(angularImpulse);
}

void PieceController::_StartDisappear() { _isDisappearing = true; }

void PieceController::Update() {
  if (!_isDisappearing || _faded) return;
  // Counted in frames, not seconds: from full opacity, 0.05 takes about 20 frames and 0.01 about
  // 100.
  _colorPiece.a -= _deltaForDisappear;
  if (eng::SpriteRenderer* renderer = _rendererPiece.Get()) renderer->color = _colorPiece;
  if (_colorPiece.a <= 0) {
    // Keeps later frames from calling DestroyMovieClip again.
    _faded = true;
    DestroyMovieClip();
  }
}

}  // namespace game
