#pragma once
// An actor whose picture is one static sprite on its main child, put on the sorting layer its
// MovieClipProp names and given a drawing order of its own: static actors that set up one after
// another draw in that order, each above the one before.
#include "engine/render/sprite_renderer.h"
#include "engine/scene/handle.h"
#include "game/animation/base_actor.h"

namespace game {

class StaticMovieClip : public BaseActor {
 public:
  // Running drawing-order offset of static actors; the level sets it to kLevelStartOrder.
  static inline int orderStatic = 0;
  static constexpr int kLevelStartOrder = -30000;

  bool isInvisible = false;  // the sprite is never shown (invisible walls and the like)
  bool useAutomaticOrder = true;
  bool _isInited = false;
  eng::Handle<eng::Collider> _collider;
  eng::Handle<eng::RigidBody> _rigidBody;

  eng::SpriteRenderer* spriteRenderer() const { return _spriteRenderer.Get(); }

  // Sets the actor up (each call does it again, the drawing order included). False (logged)
  // when the main child, its renderer or, with automatic order, the MovieClipProp is missing.
  bool InitStaticMovieClip();
  // Set up when first started, unless something set it up before.
  void Start() override;

 private:
  eng::Handle<eng::SpriteRenderer> _spriteRenderer;
};

}  // namespace game
