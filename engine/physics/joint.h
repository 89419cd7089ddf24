#pragma once
// Joints tie the rigid body of their object to `connectedBody` (or to the world when it is empty).
// `anchor` is a point in the object's local space; `connectedAnchor` the same point in the
// connected object's local space (in world space when there is no connected body). With
// autoConfigureConnectedAnchor the connected anchor is worked out, when the joint is built,
// so that both name the same world point.
//
// A joint is built at the next physics step after it is added (or after one of the values above
// changes). It goes away — the component is destroyed — when either body goes, or when it is
// pulled harder than breakForce (breakTorque).
#include <memory>

#include "engine/physics/physics_types.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

class b2Joint;
class b2World;
class b2Body;
struct b2Vec2;

namespace eng {

namespace physics_detail {
struct JointState;
}

class Joint : public Component {
 public:
  Joint();
  ~Joint() override;

  Handle<RigidBody> connectedBody;
  Vec2 anchor;
  Vec2 connectedAnchor;
  bool autoConfigureConnectedAnchor = true;
  // Whether the two joined bodies still collide with each other.
  bool enableCollision = false;
  float breakForce = kInfiniteDistance;
  float breakTorque = kInfiniteDistance;

  // The body this joint belongs to (the nearest rigid body on its object or above).
  RigidBody* attachedRigidbody() const;
  bool isBuilt() const;
  // What the joint did in the last step to hold its bodies together.
  Vec2 reactionForce() const;
  float reactionTorque() const;

  void OnEnable() override;
  void OnDisable() override;

 protected:
  friend class PhysicsWorld;
  struct BuildArgs {
    b2Body* bodyA;  // this joint's body
    b2Body* bodyB;  // the connected body (or the world's ground)
    Vec2 localAnchorA, localAnchorB;  // in each body's space
    float referenceAngle;             // radians, bodyB's angle minus bodyA's
    bool collideConnected;
  };
  virtual b2Joint* Build(b2World& world, const BuildArgs& args) = 0;
  // Values that may change while the joint runs (motor, limits, stiffness).
  virtual void ApplyLive(b2Joint& joint) {}
  b2Joint* built() const;

 private:
  std::unique_ptr<physics_detail::JointState> state_;
};

struct JointMotor {
  float motorSpeed = 0;          // degrees per second
  float maxMotorTorque = 10000;  // newton-metres
  bool operator==(const JointMotor&) const = default;
  static void Reflect(StructBuilder<JointMotor>& s) {
    s.Field("motorSpeed", &JointMotor::motorSpeed).Field("maxMotorTorque", &JointMotor::maxMotorTorque);
  }
};

struct JointAngleLimits {
  float min = 0, max = 0;  // degrees, of the connected body relative to this one
  bool operator==(const JointAngleLimits&) const = default;
  static void Reflect(StructBuilder<JointAngleLimits>& s) {
    s.Field("min", &JointAngleLimits::min).Field("max", &JointAngleLimits::max);
  }
};

// A pivot: the two bodies share the anchor point and turn freely about it. The motor turns the
// connected body relative to this one at motorSpeed (positive: counter-clockwise), with at most
// maxMotorTorque.
class HingeJoint : public Joint {
 public:
  bool useMotor = false;
  JointMotor motor;
  bool useLimits = false;
  JointAngleLimits limits;

  // Sets the motor and switches it on.
  void SetMotor(const JointMotor& m) {
    motor = m;
    useMotor = true;
  }
  // The connected body's angle relative to this one, from when the joint was built; degrees.
  float jointAngle() const;
  float jointSpeed() const;  // degrees per second

 protected:
  b2Joint* Build(b2World& world, const BuildArgs& args) override;
  void ApplyLive(b2Joint& joint) override;
};

// A weld: the two bodies keep their placement relative to each other. A frequency above zero
// makes the weld springy.
class FixedJoint : public Joint {
 public:
  float frequency = 0;  // hertz; 0 is rigid
  float dampingRatio = 0;

 protected:
  b2Joint* Build(b2World& world, const BuildArgs& args) override;
  void ApplyLive(b2Joint& joint) override;
};

}  // namespace eng
