#pragma once
// An actor whose picture is an animated movie clip: its main child carries the clip controller
// and one child per part.
#include "engine/scene/handle.h"
#include "game/animation/animation_movie_clip_controller.h"
#include "game/animation/base_actor.h"

namespace game {

class MovieClipBase : public BaseActor {
 public:
  eng::Handle<AnimationMovieClipController> _animation;
  eng::Handle<eng::Collider> _collider;
  eng::Handle<eng::RigidBody> _rigidBody;
  float delayBetweenFrames = 0.03f;  // frame period the actor plays its clip at
  bool _isBaseInited = false;

  // Finds the main child, loads the clip named like it and sets its controller up with base
  // order `order`; takes the collider and body, forces the stored body type and gives the
  // collider its material. `force` repeats a set-up that has run. False (logged) when the actor
  // cannot play its clip; the actor should then not go on with its own set-up.
  bool InitMovieClipBase(int order, bool force);
  AnimationMovieClipController* GetAnimationOfMovieClip() const { return _animation.Get(); }
  // True once InitMovieClipBase has found everything it needs.
  bool baseReady() const { return _baseReady; }

  // Set up with (0, false) when first started, unless something set it up before.
  void Start() override;

 private:
  bool _baseReady = false;
};

}  // namespace game
