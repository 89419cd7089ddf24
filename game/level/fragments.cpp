/*
 * Collects a breakable's fragments, sets them loose in the level and pushes them apart. A caller
 * gets a list of handles from ChildPieces and can pass it to ReleasePieces and then to
 * PushPiecesAway. Handles that have become empty are skipped in both.
 */
#include "game/level/fragments.h"

#include "engine/base/rng.h"
#include "engine/scene/scene_object.h"
#include "game/level/piece_controller.h"

namespace game {

PieceList ChildPieces(eng::SceneObject& owner) {
  PieceList out;
  eng::Transform* holder = owner.transform().Find("pieces");
  if (!holder) return out;
  for (eng::Transform* child : holder->children())
    if (auto* piece = child->gameObject().GetComponent<PieceController>()) out.emplace_back(piece);
  return out;
}

void ReleasePieces(const PieceList& pieces, eng::SceneObject* newParent) {
  for (const auto& handle : pieces) {
    PieceController* piece = handle.Get();
    if (!piece) continue;
    // Preparation comes first, then the move to the new parent, and only then is the piece shown
    // and started.
    if (!piece->pieceInited()) piece->InitPiece();
    piece->transform().SetParent(newParent ? &newParent->transform() : nullptr, true);
    piece->gameObject().SetActive(true);
    piece->LivePiece();
  }
}

// The list is taken by value because the routine outlives the call: it must keep its own copy
// across the frames it waits.
eng::Routine PushPiecesAway(PieceList pieces, eng::Vec2 blowPoint, float force, bool randomDirection) {
  auto& rng = eng::Rng::Global();
  for (const auto& handle : pieces) {
    if (PieceController* piece = handle.Get()) {
      // A piece at (3, 1) with the blow at (1, 1) and force 2 gets the impulse (4, 0). The random
      // direction ignores the blow point.
      eng::Vec2 direction = randomDirection ? eng::Vec2(rng.Range(-kRandomPushX, kRandomPushX),
                                                        rng.Range(kRandomPushYMin, kRandomPushYMax))
                                            : piece->transform().position().xy() - blowPoint;
      float spin = rng.Range(-kPushSpin, kPushSpin);
      piece->ApplyImpulse(direction * force, spin);
    }
    co_await eng::NextFrame();
  }
}

}  // namespace game
