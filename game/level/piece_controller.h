#pragma once
// A fragment: one static sprite with its own body. Breakables, monsters, bosses and the win panel
// keep a few of them parked out of sight; when they are let go they fly, tumble under gravity,
// wait a few seconds, fade out and destroy themselves.
#include "engine/base/math.h"
#include "engine/scene/handle.h"
#include "game/animation/static_movie_clip.h"

namespace eng {
class RigidBody;
class SpriteRenderer;
}  // namespace eng

namespace game {

class PieceController : public StaticMovieClip {
 public:
  // Running drawing order of fragments: every fragment of a level draws above the ones made
  // before it. The level sets it back to kLevelStartOrder when it starts.
  static inline int order = -30000;
  static constexpr int kLevelStartOrder = -30000;
  static constexpr float _minDelayForDisappear = 3.0f;
  static constexpr float _maxDelayForDisappear = 6.0f;
  static constexpr float kMinDeltaForDisappear = 0.01f;
  static constexpr float kMaxDeltaForDisappear = 0.05f;

  float _delayForDisappear = 0;  // seconds from launch to the start of the fade
  float _deltaForDisappear = 0;  // opacity lost per rendered frame while fading
  eng::Handle<eng::SpriteRenderer> _rendererPiece;
  eng::Handle<eng::RigidBody> rb;
  // Launch values chosen in advance by owners that throw their fragments from their own place.
  eng::Vec2 preBakedVectorOfForce;
  float prebakedTorque = 0;
  eng::Vec3 prebakedDeltaPosition;
  bool _isDisappearing = false;
  eng::Color _colorPiece = eng::Color::White();

  // Prepares the fragment: static set-up, fade timings, the next fragment drawing order, and
  // continuous collision for its body (discrete on a low device).
  void InitPiece();
  bool pieceInited() const { return _pieceInited; }
  // Starts its life: the fade begins `_delayForDisappear` seconds from now.
  void LivePiece();
  // Body helpers for owners that launch it; nothing without a body.
  void ApplyImpulse(eng::Vec2 impulse, float angularImpulse);

  void Update() override;

 private:
  void _StartDisappear();
  bool _pieceInited = false;
  bool _faded = false;
};

}  // namespace game
