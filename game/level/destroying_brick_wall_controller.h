#pragma once
// A brick wall: one static picture that, when an explosion reaches it, comes apart into the
// bricks it carries under its child "pieces", laid exactly over the drawing. A wall that belongs
// to a wall group brings the whole group down with it.
#include "engine/base/math.h"
#include "engine/scene/handle.h"
#include "engine/time/routine.h"
#include "game/animation/static_movie_clip.h"
#include "game/level/fragments.h"

namespace eng {
class SoundSource;
}

namespace game {

class DestroyingBrickWallController : public StaticMovieClip {
 public:
  static constexpr float kRemoveAfterBreak = 4;

  float pushPiecesForce = 3.5f;
  bool piecesRandomDirection = false;
  static constexpr float kBlowBelowWall = 1.0f;  // bricks are pushed from no higher than this under the wall
  eng::Handle<eng::SoundSource> brickWallAS;
  bool canSound = true;  // a wall group leaves its sound to its first wall

  PieceList _pieceControllers;
  bool _exploded = false;
  eng::Vec2 _explosionPos;

  // Breaks the wall, its bricks flying away from `explosion` (from its own middle without one).
  void Explode(eng::SceneObject* explosion) override;

  void Start() override;

 private:
  void _PreparePieces();
  bool _piecesPrepared = false;
};

}  // namespace game
