#pragma once
// Bookkeeping shared by the physics components and the world; not for game code.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include <box2d/box2d.h>

#include "engine/base/math.h"
#include "engine/physics/physics_types.h"

namespace eng {

class PhysicsWorld;
class Transform;
class Joint;

namespace physics_detail {

// One Box2D body and the scene object whose transform it drives (or follows, when static).
struct BodyLink {
  b2Body* body = nullptr;
  SceneObject* object = nullptr;
  RigidBody* rigidBody = nullptr;  // null for the static body of a collider without a rigid body
  std::vector<Collider*> colliders;
  // The transform's world pose when it last matched the body.
  Vec2 syncedPosition;
  float syncedRotation = 0;
  // The body's pose as last written to (or read from) the transform.
  b2Vec2 bodyPosition{0, 0};
  float bodyAngle = 0;
};

struct ColliderState {
  PhysicsWorld* world = nullptr;
  uint64_t serial = 0;  // registration order; 0 until first enabled
  bool registered = false;
  BodyLink* link = nullptr;
  std::unique_ptr<BodyLink> ownStatic;
  std::vector<b2Fixture*> fixtures;
  // What the fixtures were built from, to tell when they must be rebuilt.
  std::vector<float> shapeKey;
  bool trigger = false;
  PhysicsMaterial material;
  float density = 0;
  int layer = 0;
  Vec3 bodyScale{1, 1, 1};
  // Transforms between the collider's object and its body's object, with their change counts
  // (for a static collider: every ancestor, counts unused).
  std::vector<std::pair<const Transform*, uint32_t>> chain;
};

struct JointState {
  PhysicsWorld* world = nullptr;
  bool registered = false;
  b2Joint* joint = nullptr;
  RigidBody* body = nullptr;       // the bodies it was built between
  RigidBody* connected = nullptr;
  bool hadBody = false;            // built at least once: losing a body now ends the joint
  // What it was built from.
  SlotId connectedId;
  Vec2 anchor, connectedAnchor;
  bool enableCollision = false;
  bool warned = false;
};

inline b2Vec2 ToB2(Vec2 v) { return {v.x, v.y}; }
inline Vec2 FromB2(b2Vec2 v) { return {v.x, v.y}; }

}  // namespace physics_detail
}  // namespace eng
