#pragma once
// What the joint markers share: finding the objects under a marker, the body each of them moves
// with, and giving a body to an object that has none.
#include <string>
#include <vector>

#include "engine/base/math.h"

namespace eng {
class Collider;
class RigidBody;
class SceneObject;
}  // namespace eng

namespace game {

// The colliders at `point` on every layer but "SawTrigger", in the order the physics finds
// them; without `triggers` only solid ones.
std::vector<eng::Collider*> CollidersUnderMarker(eng::Vec2 point, bool triggers);

// The object a collider's shape is part of: the object of the body it moves with (a child
// trigger belongs to its parent's body), or its own object when it is a static shape.
eng::SceneObject& JoinedObject(eng::Collider& collider);

// The object's rigid body; an object without one gets a kinematic one, and its actor is told
// to keep that body type. Null (logged, naming `marker`) when there is no body and no actor to
// tell.
eng::RigidBody* EnsureRigidBody(eng::SceneObject& object, const std::string& marker);

}  // namespace game
