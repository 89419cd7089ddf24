#pragma once
// A body the physics moves: its object's transform follows it after every step (world position
// and z rotation), and moving the transform from game code teleports it. Colliders on the object
// and on its children (down to the next rigid body) are its shapes.
//
// Dynamic bodies fall and are pushed; kinematic bodies move only by the velocity they are given
// (or by their transform) and push dynamic ones; static bodies never move by themselves.
// Angles and angular speeds are in degrees; torques and angular impulses in newton-metres
// (-seconds). Values set before the body exists (an inactive object) apply when it appears.
#include <memory>

#include "engine/physics/physics_types.h"
#include "engine/scene/component.h"

namespace eng {

namespace physics_detail {
struct BodyLink;
}
class PhysicsWorld;

class RigidBody : public Component {
 public:
  RigidBody();
  ~RigidBody() override;

  BodyType bodyType() const { return type_; }
  void SetBodyType(BodyType type);
  bool isKinematic() const { return type_ == BodyType::Kinematic; }
  // True: kinematic; false: dynamic. A body that becomes kinematic stops where it is.
  void SetIsKinematic(bool kinematic) { SetBodyType(kinematic ? BodyType::Kinematic : BodyType::Dynamic); }

  // With automatic mass the mass comes from the colliders' areas times their densities;
  // otherwise it is the value set here (the shapes still give the centre and the spread).
  float mass() const;
  void SetMass(float mass);
  bool useAutoMass() const { return useAutoMass_; }
  void SetUseAutoMass(bool automatic);
  float inertia() const;
  Vec2 worldCenterOfMass() const;

  float gravityScale() const { return gravityScale_; }
  void SetGravityScale(float scale);
  float drag() const { return drag_; }  // linear damping
  void SetDrag(float drag);
  float angularDrag() const { return angularDrag_; }
  void SetAngularDrag(float drag);
  // Continuous collision detection: fast bodies do not pass through thin ones.
  bool bullet() const { return bullet_; }
  void SetBullet(bool continuous);
  bool freezeRotation() const { return freezeRotation_; }
  void SetFreezeRotation(bool frozen);
  // An unsimulated body and its shapes take no part in physics.
  bool simulated() const { return simulated_; }
  void SetSimulated(bool simulated);

  Vec2 velocity() const;
  void SetVelocity(Vec2 v);
  float angularVelocity() const;  // degrees per second
  void SetAngularVelocity(float degreesPerSecond);
  Vec2 GetPointVelocity(Vec2 worldPoint) const;

  void AddForce(Vec2 force, ForceMode mode = ForceMode::Force);
  void AddImpulse(Vec2 impulse) { AddForce(impulse, ForceMode::Impulse); }
  void AddForceAtPosition(Vec2 force, Vec2 worldPoint, ForceMode mode = ForceMode::Force);
  void AddTorque(float torque, ForceMode mode = ForceMode::Force);
  void AddAngularImpulse(float impulse) { AddTorque(impulse, ForceMode::Impulse); }

  void Sleep();
  void WakeUp();
  bool IsAwake() const;
  bool IsSleeping() const { return !IsAwake(); }

  // World position of the body's origin (its object's position) and its rotation in degrees.
  Vec2 position() const;
  float rotation() const;
  // Moves a body to a place (an angle) during the next step, sweeping through what lies between.
  void MovePosition(Vec2 worldPosition);
  void MoveRotation(float degrees);
  // Body space (its object's position and rotation, no scale) to world and back.
  Vec2 GetPoint(Vec2 worldPoint) const;
  Vec2 GetRelativePoint(Vec2 localPoint) const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class PhysicsWorld;
  void ApplySettings();
  void ApplyMass();

  BodyType type_ = BodyType::Dynamic;
  float mass_ = 1;
  bool useAutoMass_ = false;
  float gravityScale_ = 1;
  float drag_ = 0;
  float angularDrag_ = 0.05f;
  bool bullet_ = false;
  bool freezeRotation_ = false;
  bool simulated_ = true;
  Vec2 velocity_;
  float angularVelocity_ = 0;
  bool startAsleep_ = false;
  // A move asked for the next step.
  bool hasMovePosition_ = false, hasMoveRotation_ = false;
  Vec2 movePosition_;
  float moveRotation_ = 0;
  bool movingBody_ = false;
  bool moveQueued_ = false;  // in the world's list of moves for the next step
  Vec2 savedVelocity_;
  float savedAngularVelocity_ = 0;

  PhysicsWorld* world_ = nullptr;
  std::unique_ptr<physics_detail::BodyLink> link_;
};

}  // namespace eng
