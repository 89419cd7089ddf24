// Contacts: Box2D reports them while it steps; they are kept, one entry per pair of colliders
// (a concave shape made of several pieces touches as one), and called after the step.
#include <algorithm>

#include "engine/physics/collider.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene/engine.h"

namespace eng {

using physics_detail::FromB2;

namespace {

Collider* ColliderOf(b2Fixture* f) { return reinterpret_cast<Collider*>(f->GetUserData().pointer); }

}  // namespace

bool PhysicsWorld::ShouldCollide(b2Fixture* fa, b2Fixture* fb) const {
  Collider* a = ColliderOf(fa);
  Collider* b = ColliderOf(fb);
  if (!a || !b) return true;
  return engine_.project().LayersCollide(a->state_->layer, b->state_->layer);
}

void PhysicsWorld::OnBeginContact(b2Contact* contact) {
  b2Fixture* fa = contact->GetFixtureA();
  b2Fixture* fb = contact->GetFixtureB();
  Collider* a = ColliderOf(fa);
  Collider* b = ColliderOf(fb);
  if (!a || !b || a == b) return;
  bool trigger = fa->IsSensor() || fb->IsSensor();
  bool swapped = a->state_->serial > b->state_->serial;
  if (swapped) {
    std::swap(a, b);
    std::swap(fa, fb);
  }
  PairKey key{a->state_->serial, b->state_->serial};
  PairState& state = pairs_[{key, trigger}];
  state.trigger = trigger;
  if (state.touching++ > 0) return;

  Event e;
  e.kind = Event::Begin;
  e.trigger = trigger;
  e.a = a;
  e.b = b;
  e.key = key;
  if (!trigger) {
    b2WorldManifold wm;
    contact->GetWorldManifold(&wm);
    int n = std::min(contact->GetManifold()->pointCount, 2);
    b2Vec2 normal = swapped ? -wm.normal : wm.normal;  // from a toward b
    b2Vec2 where(0, 0);
    for (int i = 0; i < n; ++i) {
      e.points[i] = {FromB2(wm.points[i]), FromB2(normal), wm.separations[i]};
      where += wm.points[i];
    }
    e.pointCount = n;
    b2Body* ba = fa->GetBody();
    b2Body* bb = fb->GetBody();
    if (n > 0) where = (1.0f / static_cast<float>(n)) * where;
    else where = 0.5f * (ba->GetWorldCenter() + bb->GetWorldCenter());
    e.relativeVelocity = FromB2(bb->GetLinearVelocityFromWorldPoint(where) - ba->GetLinearVelocityFromWorldPoint(where));
  }
  events_.push_back(e);
}

void PhysicsWorld::OnEndContact(b2Contact* contact) {
  b2Fixture* fa = contact->GetFixtureA();
  b2Fixture* fb = contact->GetFixtureB();
  Collider* a = ColliderOf(fa);
  Collider* b = ColliderOf(fb);
  if (!a || !b || a == b) return;
  bool trigger = fa->IsSensor() || fb->IsSensor();
  if (a->state_->serial > b->state_->serial) std::swap(a, b);
  PairKey key{a->state_->serial, b->state_->serial};
  auto it = pairs_.find({key, trigger});
  if (it == pairs_.end()) return;
  if (--it->second.touching > 0) return;
  it->second.touching = 0;
  Event e;
  e.kind = Event::End;
  e.trigger = trigger;
  e.a = a;
  e.b = b;
  e.key = key;
  events_.push_back(e);
}

bool PhysicsWorld::Alive(const Collider* c) const {
  return c && c->state_->registered && !c->IsDestroyed() && c->isActiveAndEnabled();
}

void PhysicsWorld::Dispatch() {
  // Entries added while calling (a shape moved to a new body, a body changing type) wait for the
  // next step, which tells whether the pair still touches.
  const size_t n = events_.size();
  for (size_t i = 0; i < n; ++i) DispatchEvent(i);
  events_.erase(events_.begin(), events_.begin() + static_cast<long>(n));
}

void PhysicsWorld::DispatchEvent(size_t i) {
  if (events_[i].dead) return;
  events_[i].dead = true;
  const Event e = events_[i];
  auto it = pairs_.find({e.key, e.trigger});
  if (it == pairs_.end()) return;
  if (e.kind == Event::End) {
    // Touching again by now (a shape rebuilt, a piece of the same shape): nothing ended.
    if (it->second.touching > 0) return;
    bool entered = it->second.entered;
    pairs_.erase(it);
    if (entered && e.trigger && e.a && e.b) CallExits(i);
    return;
  }
  if (it->second.entered || it->second.touching == 0) return;
  if (!Alive(e.a) || !Alive(e.b)) return;
  it->second.entered = true;
  ++dispatchDepth_;
  SendToSide(i, true, false);
  SendToSide(i, false, false);
  --dispatchDepth_;
  if (dispatchDepth_ == 0) RunPostponedExits();
}

void PhysicsWorld::CallExits(size_t i) {
  events_[i].dead = true;
  SendToSide(i, true, true);
  SendToSide(i, false, true);
}

void PhysicsWorld::RunPostponedExits(const Collider* only) {
  for (size_t k = 0; k < postponedExits_.size();) {
    size_t i = postponedExits_[k];
    if (only && events_[i].a != only && events_[i].b != only) {
      ++k;
      continue;
    }
    postponedExits_.erase(postponedExits_.begin() + static_cast<long>(k));
    CallExits(i);
  }
}

void PhysicsWorld::SendToSide(size_t i, bool sideA, bool exit) {
  // Pointers are read again before every call: a call may free either collider.
  auto self = [&] { return sideA ? events_[i].a : events_[i].b; };
  auto other = [&] { return sideA ? events_[i].b : events_[i].a; };
  if (!self() || !other()) return;
  // The collider's object hears of it, and so does its body's object when that is another.
  Handle<SceneObject> receivers[2] = {Handle<SceneObject>(&self()->gameObject()), {}};
  if (RigidBody* rb = self()->attachedRigidbody(); rb && &rb->gameObject() != &self()->gameObject())
    receivers[1] = Handle<SceneObject>(&rb->gameObject());
  const Event& e0 = events_[i];
  const bool trigger = e0.trigger;
  Collision collision;
  if (!trigger && !exit) {
    Collider* o = other();
    collision.collider = o;
    collision.otherCollider = self();
    collision.rigidbody = o->attachedRigidbody();
    collision.gameObject = &o->gameObject();
    float sign = sideA ? 1.0f : -1.0f;
    collision.relativeVelocity = e0.relativeVelocity * sign;
    for (int k = 0; k < e0.pointCount; ++k) {
      ContactPoint p = e0.points[k];
      p.normal = p.normal * -sign;  // from the other into the receiver
      collision.contacts.push_back(p);
    }
  }
  for (auto& h : receivers) {
    for (size_t k = 0;; ++k) {
      SceneObject* obj = h.Get();
      if (!obj || k >= obj->components().size()) break;
      if (!self() || !other()) return;
      Component* comp = obj->components()[k].get();
      if (!comp->awoken() || !comp->isActiveAndEnabled()) continue;
      if (exit) comp->OnTriggerExit(*other());
      else if (trigger) comp->OnTriggerEnter(*other());
      else comp->OnCollisionEnter(collision);
    }
  }
}

}  // namespace eng
