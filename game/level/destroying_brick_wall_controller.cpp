/*
 * Swaps a wall's single picture for the loose bricks it carries when an explosion arrives. The
 * bricks are collected and hidden beforehand, then released and pushed away from a blow point,
 * while the wall object itself stays for a few seconds without picture or collider. A wall group
 * on the parent is told of the break.
 */
#include "game/level/destroying_brick_wall_controller.h"

#include <algorithm>

#include "engine/audio/sound_source.h"
#include "engine/physics/collider.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/reflection.h"
#include "game/level/brick_wall_pool_controller.h"
#include "game/level/level_controller.h"
#include "game/level/piece_controller.h"

namespace game {

TC_REGISTER_COMPONENT_BASE(DestroyingBrickWallController, StaticMovieClip) {
  using T = DestroyingBrickWallController;
  t.Field("pushPiecesForce", &T::pushPiecesForce)
      .Field("piecesRandomDirection", &T::piecesRandomDirection)
      .Field("brickWallAS", &T::brickWallAS)
      .Field("canSound", &T::canSound);
}

void DestroyingBrickWallController::Start() {
  if (!_isInited) InitStaticMovieClip();
  _PreparePieces();
}

void DestroyingBrickWallController::_PreparePieces() {
  // Both Start and Explode come here. If Explode ran first, a second pass from Start would hide
  // bricks already in flight.
  if (_piecesPrepared) return;
  _piecesPrepared = true;
  _pieceControllers = ChildPieces(gameObject());
  for (const auto& handle : _pieceControllers)
    if (PieceController* piece = handle.Get()) {
      if (!piece->pieceInited()) piece->InitPiece();
      piece->gameObject().SetActive(false);
    }
}

void DestroyingBrickWallController::Explode(eng::SceneObject* explosion) {
  LevelController* level = LevelController::levelController.Get();
  if (!level || _exploded) return;
  _PreparePieces();  // reached before its first frame
  // Set before the group is notified, so a call that comes back to this wall stops at the check
  // above.
  _exploded = true;
  if (eng::Collider* collider = GetComponent<eng::Collider>()) collider->SetEnabled(false);
  if (eng::SpriteRenderer* sprite = spriteRenderer()) sprite->SetEnabled(false);
  _explosionPos = (explosion ? explosion->transform() : transform()).position().xy();

  eng::SceneObject* parent = gameObject().parent();
  ReleasePieces(_pieceControllers, parent);
  // Bricks fly away from the blast but never down: a blast from above a brick floor would drive
  // them straight into the ground or out of sight below it in one frame, as if the wall vanished.
  eng::Vec2 blowPoint = _explosionPos;
  // For a wall at height 5, a blast at 7 is lowered to 4, while one at 2 stays at 2.
  blowPoint.y = std::min(blowPoint.y, transform().position().y - kBlowBelowWall);
  StartRoutine(PushPiecesAway(_pieceControllers, blowPoint, pushPiecesForce, piecesRandomDirection));

  if (parent)
    if (auto* group = parent->GetComponent<BrickWallPoolController>()) group->OneWallWasDestroyed(explosion);
  level->ReportDyingCP(&gameObject());
  if (canSound)
    if (eng::SoundSource* sound = brickWallAS.Get()) sound->Play();
  DestroyJointsReferences();
  Invoke("DestroyMovieClip", kRemoveAfterBreak, [this] { DestroyMovieClip(); });
}

}  // namespace game
