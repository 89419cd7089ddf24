/*
 * Holds what the joint markers share: finding colliders under a point, finding the object that
 * really moves, and making sure it has a rigid body.
 */
#include "game/level/joint_marker_support.h"

#include "engine/base/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_types.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene/scene_object.h"
#include "game/animation/base_actor.h"

namespace game {

std::vector<eng::Collider*> CollidersUnderMarker(eng::Vec2 point, bool triggers) {
  eng::LayerMask mask = ~eng::LayerMask::GetMask({"SawTrigger"});
  // Objects may have been moved since the last physics step; syncing first makes the query see
  // them where they are now.
  eng::Physics::SyncTransforms();
  return eng::Physics::OverlapPoint(point, mask, triggers);
}

eng::SceneObject& JoinedObject(eng::Collider& collider) {
  // A collider on a child belongs to the body above it, so the joint must go on that body's
  // object.
  if (eng::RigidBody* body = collider.attachedRigidbody()) return body->gameObject();
  return collider.gameObject();
}

eng::RigidBody* EnsureRigidBody(eng::SceneObject& object, const std::string& marker) {
  if (auto* body = object.GetComponent<eng::RigidBody>()) return body;
  BaseActor* actor = object.GetComponent<BaseActor>();
  if (!actor) {
    eng::Log::Error("joint marker \"", marker, "\": \"", object.name(),
                    "\" has no rigid body and no actor to keep one; it cannot be joined");
    return nullptr;
  }
  auto* body = object.AddComponent<eng::RigidBody>();
  // An added body starts kinematic, so it does not begin to fall; an existing body is returned
  // above with its settings untouched.
  body->SetIsKinematic(true);
  actor->noNeedRestoreKinematicOption = true;
  return body;
}

}  // namespace game
