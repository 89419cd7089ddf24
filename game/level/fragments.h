#pragma once
// What every breakable does with its fragments: find the ones it carries under its child
// "pieces", let them go into the level when it breaks, and push them away from the blow one per
// rendered frame.
#include <vector>

#include "engine/base/math.h"
#include "engine/scene/handle.h"
#include "engine/time/routine.h"

namespace eng {
class SceneObject;
}

namespace game {

class PieceController;

using PieceList = std::vector<eng::Handle<PieceController>>;

// The fragments of the children of `owner`'s child "pieces", in order (hidden ones included);
// empty when there is no such child.
PieceList ChildPieces(eng::SceneObject& owner);

// Moves each fragment out to `newParent` (the level root when null) keeping its place, shows
// it and starts its life. Fragments nobody prepared are prepared first.
void ReleasePieces(const PieceList& pieces, eng::SceneObject* newParent);

// Pushes one fragment per rendered frame, in order: away from `blowPoint` (the offset, not
// normalised, so farther fragments fly harder) or, with `randomDirection`, up and to a random
// side; times `force`, with a random spin.
eng::Routine PushPiecesAway(PieceList pieces, eng::Vec2 blowPoint, float force, bool randomDirection);

// The launch values of the random direction.
inline constexpr float kRandomPushX = 6, kRandomPushYMin = 6, kRandomPushYMax = 7;
inline constexpr float kPushSpin = 0.2f;

}  // namespace game
