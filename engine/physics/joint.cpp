/*
 * Connects joint components to Box2D joints. Enabling a Joint hands it to the physics world, and
 * disabling or destroying it takes it out again, with the world and the Box2D joint both kept in
 * state_. HingeJoint and FixedJoint supply Build, which creates the Box2D joint from the fields,
 * and ApplyLive, which carries field changes to a joint that already exists. The two must convert
 * a field in the same way, or a joint would change on its first update.
 */
#include "engine/physics/joint.h"

#include <cmath>

#include "engine/physics/physics_internal.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene/engine.h"
#include "engine/scene/reflection.h"

namespace eng {

using physics_detail::ToB2;

TC_REGISTER_COMPONENT(Joint) {
  t.Field("connectedBody", &Joint::connectedBody)
      .Field("anchor", &Joint::anchor)
      .Field("connectedAnchor", &Joint::connectedAnchor)
      .Field("autoConfigureConnectedAnchor", &Joint::autoConfigureConnectedAnchor)
      .Field("enableCollision", &Joint::enableCollision)
      .Field("breakForce", &Joint::breakForce)
      .Field("breakTorque", &Joint::breakTorque);
}

TC_REGISTER_COMPONENT_BASE(HingeJoint, Joint) {
  t.Field("useMotor", &HingeJoint::useMotor)
      .Field("motor", &HingeJoint::motor)
      .Field("useLimits", &HingeJoint::useLimits)
      .Field("limits", &HingeJoint::limits);
}

TC_REGISTER_COMPONENT_BASE(FixedJoint, Joint) {
  t.Field("frequency", &FixedJoint::frequency).Field("dampingRatio", &FixedJoint::dampingRatio);
}

Joint::Joint() : state_(std::make_unique<physics_detail::JointState>()) {}

Joint::~Joint() {
  if (state_->world) state_->world->RemoveJoint(*this);
}

void Joint::OnEnable() {
  if (!state_->world) state_->world = &PhysicsWorld::Of(Engine::Get());
  state_->world->AddJoint(*this);
}

void Joint::OnDisable() {
  if (state_->world) state_->world->RemoveJoint(*this);
}

// The search starts at the joint's own object and climbs, so the nearest body wins; null means
// there is none up to the root.
RigidBody* Joint::attachedRigidbody() const {
  for (SceneObject* o = &gameObject(); o; o = o->parent())
    if (RigidBody* rb = o->GetComponent<RigidBody>()) return rb;
  return nullptr;
}

bool Joint::isBuilt() const { return state_->joint != nullptr; }
b2Joint* Joint::built() const { return state_->joint; }

// Box2D stores the impulse of the last step and multiplies it by the inverse step time to get a
// force. With a step of 0.02, an impulse of 2 reads as 100. A joint that is not built reads as
// zero.
Vec2 Joint::reactionForce() const {
  if (!state_->joint) return {};
  return physics_detail::FromB2(state_->joint->GetReactionForce(1.0f / Time::fixedDeltaTime()));
}

float Joint::reactionTorque() const {
  return state_->joint ? state_->joint->GetReactionTorque(1.0f / Time::fixedDeltaTime()) : 0.0f;
}

b2Joint* HingeJoint::Build(b2World& world, const BuildArgs& args) {
  b2RevoluteJointDef def;
  def.bodyA = args.bodyA;
  def.bodyB = args.bodyB;
  def.localAnchorA = ToB2(args.localAnchorA);
  def.localAnchorB = ToB2(args.localAnchorB);
  def.referenceAngle = args.referenceAngle;
  def.collideConnected = args.collideConnected;
  def.enableMotor = useMotor;
  // The fields are in degrees and Box2D works in radians, so a speed of 180 becomes about 3.14.
  def.motorSpeed = motor.motorSpeed * kDegToRad;
  def.maxMotorTorque = std::max(0.0f, motor.maxMotorTorque);
  def.enableLimit = useLimits;
  // Box2D needs lower <= upper, so limits entered as 30 and -30 are put in order as -30 to 30.
  def.lowerAngle = std::min(limits.min, limits.max) * kDegToRad;
  def.upperAngle = std::max(limits.min, limits.max) * kDegToRad;
  return world.CreateJoint(&def);
}

// The cast relies on HingeJoint::Build creating a revolute joint and nothing else.
void HingeJoint::ApplyLive(b2Joint& joint) {
  auto& j = static_cast<b2RevoluteJoint&>(joint);
  // Box2D wakes the bodies only when a value really changes.
  j.EnableMotor(useMotor);
  j.SetMotorSpeed(motor.motorSpeed * kDegToRad);
  j.SetMaxMotorTorque(std::max(0.0f, motor.maxMotorTorque));
  j.EnableLimit(useLimits);
  float lo = std::min(limits.min, limits.max) * kDegToRad, hi = std::max(limits.min, limits.max) * kDegToRad;
  if (j.GetLowerLimit() != lo || j.GetUpperLimit() != hi) j.SetLimits(lo, hi);
}

// Reads 0 until the joint is built.
float HingeJoint::jointAngle() const {
  auto* j = static_cast<b2RevoluteJoint*>(built());
  return j ? j->GetJointAngle() * kRadToDeg : 0.0f;
}

float HingeJoint::jointSpeed() const {
  auto* j = static_cast<b2RevoluteJoint*>(built());
  return j ? j->GetJointSpeed() * kRadToDeg : 0.0f;
}

b2Joint* FixedJoint::Build(b2World& world, const BuildArgs& args) {
  b2WeldJointDef def;
  def.bodyA = args.bodyA;
  def.bodyB = args.bodyB;
  def.localAnchorA = ToB2(args.localAnchorA);
  def.localAnchorB = ToB2(args.localAnchorB);
  def.referenceAngle = args.referenceAngle;
  def.collideConnected = args.collideConnected;
  // The helper works from the masses and inertias of both bodies, so bodyA and bodyB must be set
  // first. At frequency 0 stiffness and damping keep their default of 0, which Box2D treats as a
  // rigid weld.
  if (frequency > 0) b2AngularStiffness(def.stiffness, def.damping, frequency, std::max(0.0f, dampingRatio), def.bodyA, def.bodyB);
  return world.CreateJoint(&def);
}

void FixedJoint::ApplyLive(b2Joint& joint) {
  auto& j = static_cast<b2WeldJoint&>(joint);
  // Starting from zero lets a soft weld turn rigid again when frequency is set to 0. Otherwise
  // both values are worked out anew from the bodies, so a change in their mass is followed too.
  float stiffness = 0, damping = 0;
  if (frequency > 0)
    b2AngularStiffness(stiffness, damping, frequency, std::max(0.0f, dampingRatio), j.GetBodyA(), j.GetBodyB());
  if (j.GetStiffness() != stiffness) j.SetStiffness(stiffness);
  if (j.GetDamping() != damping) j.SetDamping(damping);
}

}  // namespace eng
