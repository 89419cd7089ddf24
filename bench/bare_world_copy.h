/*
 * Rebuilds a world in two passes over the source's lists. The first creates each body with its
 * fixtures and then its mass, and records which new body stands for which old one. The second
 * creates the joints, which need that map because a joint definition must point at bodies of the
 * world it is created in. The source is only read, the caller owns the result, and the copy can be
 * stepped without moving the source.
 */
#pragma once
// A copy of a Box2D world as it stands, with no listener, no filter and no engine around it:
// the bare step the engine's frame is held against. Bodies keep their placement, motion, mass
// settings and sleep; shapes their material and filters; hinges, welds, springs and sliders
// their settings. A copy starts without contacts, so it is stepped once before it is timed.
#include <box2d/box2d.h>

#include <memory>
#include <unordered_map>

namespace bench_support {

inline std::unique_ptr<b2World> CopyWorld(b2World& from) {
  auto to = std::make_unique<b2World>(from.GetGravity());
  to->SetAllowSleeping(from.GetAllowSleeping());
  to->SetContinuousPhysics(from.GetContinuousPhysics());
  std::unordered_map<b2Body*, b2Body*> bodies;
  // Box2D puts a new body at the head of its list, so the copy's list runs in the opposite order
  // to the source's. The same holds for fixtures and joints.
  for (b2Body* b = from.GetBodyList(); b; b = b->GetNext()) {
    b2BodyDef d;
    d.type = b->GetType();
    d.position = b->GetPosition();
    d.angle = b->GetAngle();
    d.linearVelocity = b->GetLinearVelocity();
    d.angularVelocity = b->GetAngularVelocity();
    d.linearDamping = b->GetLinearDamping();
    d.angularDamping = b->GetAngularDamping();
    d.allowSleep = b->IsSleepingAllowed();
    d.awake = b->IsAwake();
    d.fixedRotation = b->IsFixedRotation();
    d.bullet = b->IsBullet();
    d.enabled = b->IsEnabled();
    d.gravityScale = b->GetGravityScale();
    b2Body* copy = to->CreateBody(&d);
    for (const b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
      b2FixtureDef fd;
      // The source's shape is only lent: CreateFixture clones it into the new world.
      fd.shape = f->GetShape();
      fd.friction = f->GetFriction();
      fd.restitution = f->GetRestitution();
      fd.density = f->GetDensity();
      fd.isSensor = f->IsSensor();
      fd.filter = f->GetFilterData();
      copy->CreateFixture(&fd);
    }
    b2MassData mass;
    b->GetMassData(&mass);
    // Must follow the last fixture, because CreateFixture works the mass out again from the
    // densities and would overwrite a mass set by hand. Only dynamic bodies carry mass.
    if (d.type == b2_dynamicBody) copy->SetMassData(&mass);
    bodies[b] = copy;
  }
  for (b2Joint* j = from.GetJointList(); j; j = j->GetNext()) {
    // Both lookups find an entry, since a joint's bodies belong to the same world and the first
    // pass went through all of them.
    b2Body* a = bodies[j->GetBodyA()];
    b2Body* b = bodies[j->GetBodyB()];
    switch (j->GetType()) {
      case e_revoluteJoint: {
        auto* r = static_cast<b2RevoluteJoint*>(j);
        b2RevoluteJointDef d;
        d.bodyA = a, d.bodyB = b, d.collideConnected = r->GetCollideConnected();
        d.localAnchorA = r->GetLocalAnchorA(), d.localAnchorB = r->GetLocalAnchorB();
        // Copied rather than taken from the present pose, as the definition's Initialize would do.
        // A hinge made at 0 degrees and now turned to 30 still reads 30 against its limits, not 0.
        d.referenceAngle = r->GetReferenceAngle();
        d.enableLimit = r->IsLimitEnabled(), d.lowerAngle = r->GetLowerLimit(), d.upperAngle = r->GetUpperLimit();
        d.enableMotor = r->IsMotorEnabled(), d.motorSpeed = r->GetMotorSpeed(), d.maxMotorTorque = r->GetMaxMotorTorque();
        to->CreateJoint(&d);
        break;
      }
      case e_weldJoint: {
        auto* w = static_cast<b2WeldJoint*>(j);
        b2WeldJointDef d;
        d.bodyA = a, d.bodyB = b, d.collideConnected = w->GetCollideConnected();
        d.localAnchorA = w->GetLocalAnchorA(), d.localAnchorB = w->GetLocalAnchorB();
        d.referenceAngle = w->GetReferenceAngle(), d.stiffness = w->GetStiffness(), d.damping = w->GetDamping();
        to->CreateJoint(&d);
        break;
      }
      case e_distanceJoint: {
        auto* s = static_cast<b2DistanceJoint*>(j);
        b2DistanceJointDef d;
        d.bodyA = a, d.bodyB = b, d.collideConnected = s->GetCollideConnected();
        d.localAnchorA = s->GetLocalAnchorA(), d.localAnchorB = s->GetLocalAnchorB();
        // The length is the spring's rest length, while the minimum and maximum are hard stops.
        // Left at their defaults, the stops would be gone from the copy.
        d.length = s->GetLength(), d.minLength = s->GetMinLength(), d.maxLength = s->GetMaxLength();
        d.stiffness = s->GetStiffness(), d.damping = s->GetDamping();
        to->CreateJoint(&d);
        break;
      }
      case e_prismaticJoint: {
        auto* p = static_cast<b2PrismaticJoint*>(j);
        b2PrismaticJointDef d;
        d.bodyA = a, d.bodyB = b, d.collideConnected = p->GetCollideConnected();
        d.localAnchorA = p->GetLocalAnchorA(), d.localAnchorB = p->GetLocalAnchorB();
        // The axis is fixed in body A's frame and turns with it; the limits below are distances
        // along it.
        d.localAxisA = p->GetLocalAxisA(), d.referenceAngle = p->GetReferenceAngle();
        d.enableLimit = p->IsLimitEnabled(), d.lowerTranslation = p->GetLowerLimit(), d.upperTranslation = p->GetUpperLimit();
        d.enableMotor = p->IsMotorEnabled(), d.motorSpeed = p->GetMotorSpeed(), d.maxMotorForce = p->GetMaxMotorForce();
        to->CreateJoint(&d);
        break;
      }
      // Such a joint is left out of the copy, so a level that gains a new kind needs a case here
      // for the two steps to stay comparable.
      default:
        break;  // other kinds are not used by the game's levels
    }
  }
  return to;
}

}  // namespace bench_support
