/*
 * Keeps a body's settings in fields and mirrors them to the Box2D body while link_ holds one.
 * Setters store the value and also pass it to the live body, so settings made early are not lost,
 * whereas forces and torques without a body are dropped. The enable, disable and destroy hooks
 * hand the body's lifetime to PhysicsWorld. Mass is settled in ApplyMass, which has to run again
 * after each change that makes Box2D recompute it. Moves of a live body are only recorded here and
 * queued with the world.
 */
#include "engine/physics/rigid_body.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/physics_internal.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/engine.h"
#include "engine/scene/reflection.h"

namespace eng {

using physics_detail::FromB2;
using physics_detail::ToB2;

namespace {
// Makes a reflection callback that reads a value and passes it through the public setter, so
// loaded data gets the same clamping and body updates as calls from game code.
template <class T, class Set>
auto Setter(Set set) {
  return [set](RigidBody& rb, const nlohmann::json& j, FieldReader& r) {
    T v{};
    FieldCodec<T>::Read(j, v, r);
    (rb.*set)(v);
  };
}
}  // namespace

TC_REGISTER_COMPONENT(RigidBody) {
  // bodyType and isKinematic both end in SetBodyType, so isKinematic = false makes even a static
  // body dynamic.
  t.FieldFn("bodyType", Setter<BodyType>(&RigidBody::SetBodyType))
      .FieldFn("isKinematic", Setter<bool>(&RigidBody::SetIsKinematic))
      .FieldFn("mass", Setter<float>(&RigidBody::SetMass))
      .FieldFn("useAutoMass", Setter<bool>(&RigidBody::SetUseAutoMass))
      .FieldFn("gravityScale", Setter<float>(&RigidBody::SetGravityScale))
      .FieldFn("drag", Setter<float>(&RigidBody::SetDrag))
      .FieldFn("angularDrag", Setter<float>(&RigidBody::SetAngularDrag))
      .FieldFn("bullet", Setter<bool>(&RigidBody::SetBullet))
      .FieldFn("freezeRotation", Setter<bool>(&RigidBody::SetFreezeRotation))
      .FieldFn("simulated", Setter<bool>(&RigidBody::SetSimulated))
      .FieldFn("velocity", Setter<Vec2>(&RigidBody::SetVelocity))
      .FieldFn("angularVelocity", Setter<float>(&RigidBody::SetAngularVelocity))
      .FieldFn("startAsleep", [](RigidBody& rb, const nlohmann::json& j, FieldReader& r) {
        bool asleep = false;
        FieldCodec<bool>::Read(j, asleep, r);
        if (asleep) rb.Sleep();
        else rb.WakeUp();
      })
      .Method("Sleep", &RigidBody::Sleep)
      .Method("WakeUp", &RigidBody::WakeUp);
}

RigidBody::RigidBody() : link_(std::make_unique<physics_detail::BodyLink>()) {}

RigidBody::~RigidBody() {
  if (world_ && link_->body) world_->RemoveBody(*this);
}

void RigidBody::OnEnable() {
  if (!world_) world_ = &PhysicsWorld::Of(Engine::Get());
  // Runs on each enable, whereas OnDisable asks the world only to switch the body off, not to
  // remove it.
  world_->AddBody(*this);
}

void RigidBody::OnDisable() {
  if (world_) world_->EnableBody(*this, false);
}

void RigidBody::OnDestroy() {
  if (world_) world_->RemoveBody(*this);
}

void RigidBody::ApplyMass() {
  b2Body* b = link_->body;
  if (!b || b->GetType() != b2_dynamicBody) return;
  // Starts again from the shapes' densities, so that a mass set earlier is not scaled a second
  // time.
  b->ResetMassData();
  if (useAutoMass_) return;
  // Used only to tell whether any shape has mass, and so whether there is a centre and spread to
  // keep.
  float shapesMass = 0;
  for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
    if (f->GetDensity() <= 0) continue;
    b2MassData fm;
    f->GetMassData(&fm);
    shapesMass += fm.mass;
  }
  b2MassData md;
  b->GetMassData(&md);
  float m = std::max(mass_, 1e-4f);
  if (shapesMass > 0 && md.mass > 0) {
    // Keep the shapes' centre of mass and spread, scaled to the mass asked for.
    float cc = b2Dot(md.center, md.center);
    // Box2D gives inertia about the body's origin, so the offset part is taken off before scaling
    // and put back for the new mass. With mass 2, centre 1 away and I = 3, the inertia about the
    // centre is 1; for m = 4 it becomes 2, and md.I = 2 + 4 = 6.
    float aboutCenter = (md.I - md.mass * cc) * (m / md.mass);
    md.mass = m;
    // A body with frozen rotation has no inertia about its centre, and the 0 keeps it that way.
    md.I = aboutCenter > 0 ? aboutCenter + m * cc : 0;
  } else {
    md.mass = m;
    md.center.SetZero();
    // With no shape mass to go by, the body acts as a point at its origin, and torque does not
    // turn it.
    md.I = 0;
  }
  b->SetMassData(&md);
}

void RigidBody::SetBodyType(BodyType type) {
  if (type == type_) return;
  BodyType old = type_;
  type_ = type;
  b2Body* b = link_->body;
  if (!b) return;
  // A body made kinematic stops where it is instead of drifting on at its last speed.
  if (old == BodyType::Dynamic && type != BodyType::Dynamic) {
    b->SetLinearVelocity(b2Vec2(0, 0));
    b->SetAngularVelocity(0);
  }
  b->SetType(type == BodyType::Kinematic ? b2_kinematicBody : type == BodyType::Static ? b2_staticBody : b2_dynamicBody);
  // Box2D's SetType recomputes the mass from the shapes, so the mass asked for must be applied
  // after it.
  ApplyMass();
}

float RigidBody::mass() const {
  b2Body* b = link_->body;
  if (useAutoMass_ && b && b->GetType() == b2_dynamicBody) return b->GetMass();
  return mass_;
}

void RigidBody::SetMass(float mass) {
  // Stays above zero because Box2D replaces a mass of zero or less with 1.
  mass_ = std::max(mass, 1e-4f);
  ApplyMass();
}

void RigidBody::SetUseAutoMass(bool automatic) {
  useAutoMass_ = automatic;
  ApplyMass();
}

float RigidBody::inertia() const {
  b2Body* b = link_->body;
  // Box2D reports inertia about the body's origin; this moves it to the centre of mass.
  return b ? b->GetInertia() - b->GetMass() * b2Dot(b->GetLocalCenter(), b->GetLocalCenter()) : 0.0f;
}

Vec2 RigidBody::worldCenterOfMass() const {
  b2Body* b = link_->body;
  return b ? FromB2(b->GetWorldCenter()) : position();
}

void RigidBody::SetGravityScale(float scale) {
  gravityScale_ = scale;
  if (link_->body) link_->body->SetGravityScale(scale);
}

void RigidBody::SetDrag(float drag) {
  drag_ = std::max(0.0f, drag);
  if (link_->body) link_->body->SetLinearDamping(drag_);
}

void RigidBody::SetAngularDrag(float drag) {
  angularDrag_ = std::max(0.0f, drag);
  if (link_->body) link_->body->SetAngularDamping(angularDrag_);
}

void RigidBody::SetBullet(bool continuous) {
  bullet_ = continuous;
  if (link_->body) link_->body->SetBullet(continuous);
}

void RigidBody::SetFreezeRotation(bool frozen) {
  freezeRotation_ = frozen;
  if (link_->body) {
    link_->body->SetFixedRotation(frozen);
    // SetFixedRotation also resets the mass data, so the chosen mass has to be put back.
    ApplyMass();
  }
}

void RigidBody::SetSimulated(bool simulated) {
  simulated_ = simulated;
  // The argument carries only the component's enabled state, so simulated_ must be stored before
  // the call.
  if (world_ && link_->body) world_->EnableBody(*this, isActiveAndEnabled());
}

// While a body exists its own speed is the answer; velocity_ holds just the last value that was
// set.
Vec2 RigidBody::velocity() const { return link_->body ? FromB2(link_->body->GetLinearVelocity()) : velocity_; }

void RigidBody::SetVelocity(Vec2 v) {
  velocity_ = v;
  if (link_->body) link_->body->SetLinearVelocity(ToB2(v));
}

float RigidBody::angularVelocity() const {
  // The field is in degrees and Box2D works in radians, so only the body's value is converted.
  return link_->body ? link_->body->GetAngularVelocity() * kRadToDeg : angularVelocity_;
}

void RigidBody::SetAngularVelocity(float degreesPerSecond) {
  angularVelocity_ = degreesPerSecond;
  if (link_->body) link_->body->SetAngularVelocity(degreesPerSecond * kDegToRad);
}

Vec2 RigidBody::GetPointVelocity(Vec2 worldPoint) const {
  return link_->body ? FromB2(link_->body->GetLinearVelocityFromWorldPoint(ToB2(worldPoint))) : velocity_;
}

void RigidBody::AddForce(Vec2 force, ForceMode mode) {
  b2Body* b = link_->body;
  if (!b) return;
  // An impulse changes the speed at once, so 10 on a mass of 2 adds 5, while a force acts over the
  // next step. The true wakes a sleeping body; Box2D ignores both calls on bodies that are not
  // dynamic.
  if (mode == ForceMode::Impulse) b->ApplyLinearImpulseToCenter(ToB2(force), true);
  else b->ApplyForceToCenter(ToB2(force), true);
}

void RigidBody::AddForceAtPosition(Vec2 force, Vec2 worldPoint, ForceMode mode) {
  b2Body* b = link_->body;
  if (!b) return;
  if (mode == ForceMode::Impulse) b->ApplyLinearImpulse(ToB2(force), ToB2(worldPoint), true);
  else b->ApplyForce(ToB2(force), ToB2(worldPoint), true);
}

void RigidBody::AddTorque(float torque, ForceMode mode) {
  b2Body* b = link_->body;
  if (!b) return;
  if (mode == ForceMode::Impulse) b->ApplyAngularImpulse(torque, true);
  else b->ApplyTorque(torque, true);
}

void RigidBody::Sleep() {
  // Box2D also clears the speed and pending forces of a body put to sleep this way.
  if (link_->body) link_->body->SetAwake(false);
  else startAsleep_ = true;
}

void RigidBody::WakeUp() {
  startAsleep_ = false;
  if (link_->body) link_->body->SetAwake(true);
}

bool RigidBody::IsAwake() const {
  b2Body* b = link_->body;
  // Without a body, or with a disabled one, this is false, so IsSleeping() is true.
  return b && b->IsEnabled() && b->IsAwake();
}

Vec2 RigidBody::position() const {
  return link_->body ? FromB2(link_->body->GetPosition()) : transform().position().xy();
}

float RigidBody::rotation() const {
  return link_->body ? link_->body->GetAngle() * kRadToDeg : transform().rotation();
}

void RigidBody::MovePosition(Vec2 worldPosition) {
  if (!link_->body) {
    // Only x and y are moved; the object keeps its z.
    transform().SetPosition({worldPosition.x, worldPosition.y, transform().position().z});
    return;
  }
  // A second call before the queued move is carried out replaces the target. Rotation has its own
  // flag, so both can be asked for together.
  hasMovePosition_ = true;
  movePosition_ = worldPosition;
  world_->QueueMove(*this);
}

void RigidBody::MoveRotation(float degrees) {
  if (!link_->body) {
    transform().SetRotation(degrees);
    return;
  }
  hasMoveRotation_ = true;
  moveRotation_ = degrees;
  world_->QueueMove(*this);
}

Vec2 RigidBody::GetPoint(Vec2 worldPoint) const {
  if (link_->body) return FromB2(link_->body->GetLocalPoint(ToB2(worldPoint)));
  // Uses a scale of 1 to agree with the Box2D branch, since bodies have no scale. For an object at
  // (2,0) turned by 90 degrees, world (2,1) gives (1,0).
  return Affine2::TRS(transform().position().xy(), transform().rotation(), {1, 1}).Inverse().Apply(worldPoint);
}

Vec2 RigidBody::GetRelativePoint(Vec2 localPoint) const {
  if (link_->body) return FromB2(link_->body->GetWorldPoint(ToB2(localPoint)));
  return Affine2::TRS(transform().position().xy(), transform().rotation(), {1, 1}).Apply(localPoint);
}

}  // namespace eng
