/*
 * Keeps a Box2D world and the scene's transforms, colliders and joints matched to each other. A
 * rigid body, or a collider with no body above it, has a BodyLink that ties one Box2D body to a
 * scene object and remembers the last pose seen on both sides, so that a difference tells which
 * side moved. Registration fills links_, colliders_ and joints_; FixedStep then syncs them into
 * Box2D, steps, and writes poses back. Colliders compare themselves with a stored snapshot and are
 * patched or rebuilt through Attach. Callbacks arrive through Listener while Box2D works, and
 * handlers run once the step is over.
 */
#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cmath>

#include "engine/base/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/joint.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/polygon_decomposition.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene/engine.h"

namespace eng {

using physics_detail::BodyLink;
using physics_detail::FromB2;
using physics_detail::ToB2;

namespace physics_detail {

// Box2D's callbacks, all forwarded to the world.
class Listener : public b2ContactListener, public b2ContactFilter, public b2DestructionListener {
 public:
  explicit Listener(PhysicsWorld& world) : world_(world) {}
  void BeginContact(b2Contact* contact) override { world_.OnBeginContact(contact); }
  void EndContact(b2Contact* contact) override { world_.OnEndContact(contact); }
  bool ShouldCollide(b2Fixture* a, b2Fixture* b) override { return world_.ShouldCollide(a, b); }
  // Box2D calls this when a joint dies because one of its bodies was destroyed, not after an
  // explicit DestroyJoint. RemoveJoint and DestroyJointNow therefore clear the joint pointer
  // themselves.
  void SayGoodbye(b2Joint* joint) override { world_.OnJointGoodbye(joint); }
  void SayGoodbye(b2Fixture* fixture) override {
    // Shapes are always taken off a body before it goes; this only keeps the books straight.
    if (auto* c = reinterpret_cast<Collider*>(fixture->GetUserData().pointer)) {
      auto& list = c->state_->fixtures;
      list.erase(std::remove(list.begin(), list.end(), fixture), list.end());
    }
  }

 private:
  PhysicsWorld& world_;
};

}  // namespace physics_detail

namespace {

// Removes the first match and keeps the order of the rest, which is the order the sync loops walk.
// An item that is not in the list is ignored.
template <class T>
void EraseOne(std::vector<T*>& v, T* item) {
  auto it = std::find(v.begin(), v.end(), item);
  if (it != v.end()) v.erase(it);
}

// The body frame: position and rotation of a transform, without scale.
Affine2 BodyFrame(const Transform& t) { return Affine2::TRS(t.position().xy(), t.rotation(), {1, 1}); }

b2BodyType ToB2Type(BodyType t) {
  switch (t) {
    case BodyType::Kinematic: return b2_kinematicBody;
    case BodyType::Static: return b2_staticBody;
    default: return b2_dynamicBody;
  }
}

// Collects a collider's pieces as Box2D shapes.
class FixtureSink : public Collider::ShapeSink {
 public:
  // The negated test also turns away a NaN radius, which a plain "radius <= limit" would let
  // through.
  void Circle(Vec2 center, float radius) override {
    if (!(radius > polygon::kWeldDistance) || !std::isfinite(center.x) || !std::isfinite(center.y)) return;
    b2CircleShape s;
    s.m_p = ToB2(center);
    s.m_radius = radius;
    circles.push_back(s);
  }
  // One point that is not finite drops the whole polygon. The outline is replaced by its convex
  // hull, so any dent in it is filled; a concave shape has to arrive as several convex pieces.
  void Polygon(const std::vector<Vec2>& pts) override {
    for (Vec2 p : pts)
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
    std::vector<Vec2> hull = polygon::ConvexHull(pts);
    if (hull.empty()) return;
    std::vector<std::vector<Vec2>> pieces;
    // Box2D limits the vertices of one polygon, so a larger hull is cut up. The fixed array below
    // relies on every piece keeping to that limit.
    if (static_cast<int>(hull.size()) > b2_maxPolygonVertices) pieces = polygon::Decompose(hull, b2_maxPolygonVertices);
    else pieces.push_back(std::move(hull));
    for (const auto& piece : pieces) {
      b2Vec2 v[b2_maxPolygonVertices];
      for (size_t i = 0; i < piece.size(); ++i) v[i] = ToB2(piece[i]);
      b2PolygonShape s;
      s.Set(v, static_cast<int32>(piece.size()));
      polygons.push_back(s);
    }
  }
  std::vector<b2CircleShape> circles;
  std::vector<b2PolygonShape> polygons;
};

}  // namespace

PhysicsWorld::PhysicsWorld(Engine& engine) : engine_(engine) {
  // The listener has to exist before MakeBox2dWorld, which hands its raw pointer to the new world.
  listener_ = std::make_unique<physics_detail::Listener>(*this);
  MakeBox2dWorld(b2Vec2(0, -9.81f));
}

// Replaces the Box2D world and everything in it. Body, fixture and joint pointers from the old
// world dangle afterwards, so a caller must know that no component still holds one.
void PhysicsWorld::MakeBox2dWorld(b2Vec2 gravity) {
  if (world_) {
    // The assignment below destroys the old world; detached first, it has no destruction or
    // contact listener left to call.
    world_->SetDestructionListener(nullptr);
    world_->SetContactListener(nullptr);
  }
  world_ = std::make_unique<b2World>(gravity);
  world_->SetContactListener(listener_.get());
  world_->SetContactFilter(listener_.get());
  world_->SetDestructionListener(listener_.get());
  // A default body definition is static, at the origin and unrotated. Joints without a connected
  // body hang on this body, and world coordinates serve directly as its local ones. It is not in
  // links_, so it does not count as content.
  b2BodyDef ground;
  ground_ = world_->CreateBody(&ground);
  used_ = false;
}

void PhysicsWorld::FreshWorldIfEmptied() {
  // Box2D's order of contacts follows its proxy and body lists, which remember every body that
  // was ever made. A scene that starts in a world emptied by the last one would play out a little
  // differently from the same scene in a new world (the same level after the menu, after a
  // restart, after another level), and a level whose pieces start touching can tip another way.
  // So the first body after the world was emptied gets a new Box2D world: the same scene then
  // plays the same way whatever came before it.
  if (!used_ || stepping_ || !links_.empty() || !joints_.empty() || !colliders_.empty()) return;
  MakeBox2dWorld(world_->GetGravity());
}

PhysicsWorld::~PhysicsWorld() {
  // Normally every component has gone before the world; any left behind forget it.
  for (Collider* c : colliders_) {
    c->state_->world = nullptr;
    c->state_->registered = false;
    c->state_->fixtures.clear();
    c->state_->link = nullptr;
    // The link object belongs to the collider and outlives the world, but its Box2D body does not,
    // so the pointer is cleared.
    if (c->state_->ownStatic) c->state_->ownStatic->body = nullptr;
  }
  for (BodyLink* l : links_) {
    l->body = nullptr;
    if (l->rigidBody) l->rigidBody->world_ = nullptr;
  }
  for (Joint* j : joints_) {
    j->state_->world = nullptr;
    j->state_->joint = nullptr;
    j->state_->registered = false;
  }
  // listener_ is declared after world_ and so is destroyed before it. Detaching here keeps the
  // world from holding these two pointers to a dead listener.
  world_->SetDestructionListener(nullptr);
  world_->SetContactListener(nullptr);
}

PhysicsWorld* PhysicsWorld::Find(Engine& engine) { return engine.GetSystem<PhysicsWorld>(); }

PhysicsWorld& PhysicsWorld::Of(Engine& engine) {
  if (PhysicsWorld* w = Find(engine)) return *w;
  return engine.AddSystem(std::make_unique<PhysicsWorld>(engine));
}

Vec2 PhysicsWorld::gravity() const { return FromB2(world_->GetGravity()); }
void PhysicsWorld::SetGravity(Vec2 g) { world_->SetGravity(ToB2(g)); }

// "bodies" counts links, so it includes the static bodies made for colliders without a rigid body.
// Static bodies are left out of "awakeBodies".
nlohmann::json PhysicsWorld::Report() const {
  int awake = 0;
  for (const BodyLink* l : links_)
    if (l->body && l->body->IsAwake() && l->body->GetType() != b2_staticBody) ++awake;
  return {{"bodies", links_.size()}, {"awakeBodies", awake}, {"colliders", colliders_.size()},
          {"joints", joints_.size()}, {"touchingPairs", pairs_.size()}};
}

// ---- bodies ----

void PhysicsWorld::AddBody(RigidBody& rb) {
  BodyLink& link = *rb.link_;
  if (link.body) {
    EnableBody(rb, true);
    return;
  }
  FreshWorldIfEmptied();
  used_ = true;
  SceneObject& o = rb.gameObject();
  const Transform& t = o.transform();
  b2BodyDef def;
  def.type = ToB2Type(rb.type_);
  def.position = ToB2(t.position().xy());
  def.angle = t.rotation() * kDegToRad;
  def.linearVelocity = ToB2(rb.velocity_);
  def.angularVelocity = rb.angularVelocity_ * kDegToRad;
  def.linearDamping = rb.drag_;
  def.angularDamping = rb.angularDrag_;
  def.gravityScale = rb.gravityScale_;
  def.bullet = rb.bullet_;
  def.fixedRotation = rb.freezeRotation_;
  def.enabled = rb.simulated_;
  def.awake = !rb.startAsleep_;
  // Box2D keeps this raw address, so the link must stay where it is for as long as the body lives.
  def.userData.pointer = reinterpret_cast<uintptr_t>(&link);
  link.body = world_->CreateBody(&def);
  link.object = &o;
  link.rigidBody = &rb;
  // Both poses are recorded at creation. Without them the first SyncLinkPose would take the
  // starting pose for a move, and WriteTransforms would see a body that had moved.
  link.syncedPosition = t.position().xy();
  link.syncedRotation = t.rotation();
  link.bodyPosition = link.body->GetPosition();
  link.bodyAngle = link.body->GetAngle();
  links_.push_back(&link);
  rb.ApplyMass();
  // Shapes on this object and below that had no nearer body are now this body's.
  ReattachSubtree(o);
}

void PhysicsWorld::EnableBody(RigidBody& rb, bool enabled) {
  BodyLink& link = *rb.link_;
  if (!link.body) return;
  // Both conditions are needed: enabling a component whose simulated_ flag is off leaves the Box2D
  // body off.
  bool on = enabled && rb.simulated_;
  if (link.body->IsEnabled() == on) return;
  // Switched off, its contacts go without waking what rested on it (see DestroyFixtures).
  if (!on)
    for (b2ContactEdge* ce = link.body->GetContactList(); ce; ce = ce->next)
      if (ce->contact->IsTouching()) ce->other->SetAwake(true);
  link.body->SetEnabled(on);
  if (on) {
    // It may have been moved while it was away.
    SyncLinkPose(link);
    if (link.body->GetType() != b2_staticBody) link.body->SetAwake(true);
  }
}

// Takes the body out in a fixed order: joints, shapes, Box2D body, then new homes for the shapes.
// The link's body must be null before Attach runs, because ResolveLink skips a rigid body without
// one and so finds the next body up.
void PhysicsWorld::RemoveBody(RigidBody& rb) {
  BodyLink& link = *rb.link_;
  if (!link.body) return;
  // Joints on this body or hanging from it end with it.
  std::vector<Joint*> joints = joints_;
  for (Joint* j : joints)
    if (j->state_->body == &rb || j->state_->connected == &rb) DestroyJointNow(*j, true);
  std::vector<Collider*> shapes = link.colliders;
  for (Collider* c : shapes) {
    DestroyFixtures(*c);
    // With no link, Attach and RemoveCollider below will not touch fixtures or a body that are
    // already gone.
    c->state_->link = nullptr;
  }
  link.colliders.clear();
  world_->DestroyBody(link.body);
  link.body = nullptr;
  link.rigidBody = nullptr;
  EraseOne(links_, &link);
  // Its shapes go with it when their object goes too; otherwise they belong to the next body up
  // the chain, or stay where they are as static shapes.
  for (Collider* c : shapes) {
    if (!c->state_->registered) continue;
    if (c->IsDestroyed()) RemoveCollider(*c, true);
    else Attach(*c);
  }
}

void PhysicsWorld::RefreshMass(RigidBody& rb) { rb.ApplyMass(); }

// ---- colliders ----

void PhysicsWorld::AddCollider(Collider& c) {
  auto& s = *c.state_;
  if (s.registered) return;
  FreshWorldIfEmptied();
  used_ = true;
  s.world = this;
  s.registered = true;
  // Zero means no serial yet; NextSerial starts at 1. The serial is given once and kept when the
  // collider is removed and added again, so its place in the order of a pair does not change.
  if (s.serial == 0) s.serial = NextSerial();
  colliders_.push_back(&c);
  Attach(c);
}

// Finds the body that should carry this collider: the nearest rigid body on its object or an
// ancestor that is in the world, otherwise a static body of its own, created at the first need and
// reused later. A rigid body without a Box2D body is passed over.
BodyLink* PhysicsWorld::ResolveLink(Collider& c) {
  auto& s = *c.state_;
  for (SceneObject* o = &c.gameObject(); o; o = o->parent()) {
    RigidBody* rb = o->GetComponent<RigidBody>();
    if (rb && rb->link_->body) return rb->link_.get();
  }
  if (!s.ownStatic) {
    auto link = std::make_unique<BodyLink>();
    const Transform& t = c.transform();
    b2BodyDef def;
    def.type = b2_staticBody;
    def.position = ToB2(t.position().xy());
    def.angle = t.rotation() * kDegToRad;
    def.userData.pointer = reinterpret_cast<uintptr_t>(link.get());
    link->body = world_->CreateBody(&def);
    link->object = &c.gameObject();
    link->syncedPosition = t.position().xy();
    link->syncedRotation = t.rotation();
    link->bodyPosition = link->body->GetPosition();
    link->bodyAngle = link->body->GetAngle();
    links_.push_back(link.get());
    s.ownStatic = std::move(link);
  }
  return s.ownStatic.get();
}

// Moves a collider to the body it belongs to now and rebuilds its fixtures there, even if the body
// is the same. It works for a first attachment too, where there is no old link. A private static
// body is destroyed once a rigid body takes over.
void PhysicsWorld::Attach(Collider& c) {
  auto& s = *c.state_;
  BodyLink* old = s.link;
  RigidBody* oldBody = old && old->body ? old->rigidBody : nullptr;
  if (old) {
    DestroyFixtures(c);
    EraseOne(old->colliders, &c);
  }
  BodyLink* link = ResolveLink(c);
  if (s.ownStatic && link != s.ownStatic.get()) {
    EraseOne(links_, s.ownStatic.get());
    world_->DestroyBody(s.ownStatic->body);
    s.ownStatic.reset();
  }
  s.link = link;
  link->colliders.push_back(&c);
  BuildFixtures(c);
  RefreshChain(c);
  // Mass is applied after the fixtures are in place. A body that lost the shape needs it as much
  // as the one that gained it; if both are the same, once is enough.
  if (oldBody && oldBody != link->rigidBody) oldBody->ApplyMass();
  if (link->rigidBody) link->rigidBody->ApplyMass();
}

// Maps collider space to the body's frame, which has no scale, so scale ends up in the shape's
// points. For a body at (10, 0) with scale 2 and no rotation, its own local point (1, 0) lies at
// (12, 0) in the world and becomes (2, 0) on the body.
Affine2 PhysicsWorld::ToBodySpace(const BodyLink& link, const Transform& from) const {
  return BodyFrame(link.object->transform()).Inverse() * from.localToWorld();
}

void PhysicsWorld::BuildFixtures(Collider& c) {
  auto& s = *c.state_;
  BodyLink& link = *s.link;
  FixtureSink sink;
  c.BuildShapes(ToBodySpace(link, c.transform()), sink);
  int layer = c.layer();
  b2FixtureDef def;
  // A trigger adds no mass. The clamp, with 0.0f as first argument, turns a negative density into
  // 0, and a NaN as well.
  def.density = c.isTrigger ? 0.0f : std::max(0.0f, c.density);
  def.friction = std::max(0.0f, c.material.friction);
  def.restitution = std::max(0.0f, c.material.bounciness);
  def.isSensor = c.isTrigger;
  // Layers below 16 also show in Box2D's own filter bits; the world's filter decides from the
  // project's collision matrix for all 32.
  if (layer >= 0 && layer < 16) {
    // Layer 3 gives category 1 << 3 = 8. Both fields have 16 bits, hence the limit on the layer;
    // from 16 up the definition keeps Box2D's defaults.
    def.filter.categoryBits = static_cast<uint16>(1u << layer);
    def.filter.maskBits = static_cast<uint16>(engine_.project().CollisionMask(layer) & 0xFFFFu);
  }
  def.userData.pointer = reinterpret_cast<uintptr_t>(&c);
  // CreateFixture copies the shape, so the sink and its shapes may go when this method returns.
  auto add = [&](const b2Shape& shape) {
    def.shape = &shape;
    s.fixtures.push_back(link.body->CreateFixture(&def));
  };
  for (const auto& shape : sink.circles) add(shape);
  for (const auto& shape : sink.polygons) add(shape);
  // This snapshot is what SyncCollider compares with. A field that affects the fixtures but is
  // missing from it would not be noticed when it changes.
  s.shapeKey.clear();
  c.ShapeKey(s.shapeKey);
  s.trigger = c.isTrigger;
  s.material = c.material;
  s.density = c.density;
  s.layer = layer;
  // A sleeping body does not notice a static shape appearing around it; wake it.
  if (link.body->GetType() == b2_staticBody && !s.fixtures.empty()) WakeAround(link.body);
}

void PhysicsWorld::DestroyFixtures(Collider& c) {
  auto& s = *c.state_;
  // The list is emptied before Box2D is called, so the collider holds no pointer to a fixture that
  // is being destroyed.
  std::vector<b2Fixture*> fixtures = std::move(s.fixtures);
  s.fixtures.clear();
  if (!s.link || !s.link->body) return;
  // Box2D drops a fixture's contacts without waking what rested on it: a stone asleep on a
  // plank that breaks or is switched off would hang in the air. Wake them first.
  for (b2ContactEdge* ce = s.link->body->GetContactList(); ce; ce = ce->next) {
    const b2Contact* k = ce->contact;
    bool ours = std::find(fixtures.begin(), fixtures.end(), k->GetFixtureA()) != fixtures.end() ||
                std::find(fixtures.begin(), fixtures.end(), k->GetFixtureB()) != fixtures.end();
    if (ours && k->IsTouching()) ce->other->SetAwake(true);
  }
  for (b2Fixture* f : fixtures) s.link->body->DestroyFixture(f);
}

// Takes a collider out of the world. Fixtures go first, because Box2D reports the end of touching
// contacts while it destroys them, and the scan of events_ below has to see those ends too.
void PhysicsWorld::RemoveCollider(Collider& c, bool callExits) {
  auto& s = *c.state_;
  if (!s.registered) return;
  DestroyFixtures(c);
  BodyLink* link = s.link;
  if (link) EraseOne(link->colliders, &c);
  if (s.ownStatic) {
    EraseOne(links_, s.ownStatic.get());
    if (s.ownStatic->body) world_->DestroyBody(s.ownStatic->body);
    s.ownStatic.reset();
  } else if (link && link->rigidBody && link->body) {
    link->rigidBody->ApplyMass();
  }
  s.link = nullptr;
  s.registered = false;
  EraseOne(colliders_, &c);

  // Overlaps that ended with it: their exits are called now (or, while a contact is being
  // called, right after it); anything else about it that is still waiting is dropped.
  std::vector<size_t> exits;
  std::vector<std::pair<PairKey, bool>> seen;
  // Going backwards finds the latest end of a pair first, and seen skips the earlier ones. With
  // ends of one pair at 4 and 7 and of another at 5, it collects 7 and 5, and the reversal below
  // restores the order 5, 7.
  for (size_t i = events_.size(); i-- > 0;) {
    Event& e = events_[i];
    if (e.dead || (e.a != &c && e.b != &c)) continue;
    e.dead = true;
    if (e.kind != Event::End || !e.trigger || !callExits) continue;
    auto key = std::make_pair(e.key, e.trigger);
    if (std::find(seen.begin(), seen.end(), key) != seen.end()) continue;
    seen.push_back(key);
    auto it = pairs_.find(key);
    // An exit is due if the pair's enter was recorded. This must be read before ForgetPairsOf
    // erases the entry.
    if (it != pairs_.end() && it->second.entered) exits.push_back(i);
  }
  ForgetPairsOf(c);
  std::reverse(exits.begin(), exits.end());
  for (size_t i : exits) {
    // Indexes are stored rather than pointers, as events_ may grow and move its elements while
    // handlers run.
    if (dispatchDepth_ > 0) postponedExits_.push_back(i);
    else CallExits(i);
  }
}

void PhysicsWorld::ForgetCollider(Collider& c) {
  // The collider's memory is going: nothing may point at it any more.
  for (Event& e : events_) {
    if (e.a == &c) e.a = nullptr;
    if (e.b == &c) e.b = nullptr;
  }
  if (c.state_->registered) RemoveCollider(c, false);
}

// Pairs are hashed by both serials together, so finding those of one collider takes a walk over
// all of them. Solid and trigger entries both go.
void PhysicsWorld::ForgetPairsOf(Collider& c) {
  uint64_t id = c.state_->serial;
  for (auto it = pairs_.begin(); it != pairs_.end();) {
    if (it->first.first.first == id || it->first.first.second == id) it = pairs_.erase(it);
    else ++it;
  }
}

// Records the transforms that ChainChanged checks. Below a rigid body these run from the collider
// up to the body, with change counts, since moving any of them shifts the shape on the body. The
// body's own transform is left out, as its motion needs no rebuild. For a private static body just
// the ancestors' identities matter; SyncLinkPose handles its movement.
void PhysicsWorld::RefreshChain(Collider& c) {
  auto& s = *c.state_;
  s.chain.clear();
  const Transform* stop = &s.link->object->transform();
  if (s.link == s.ownStatic.get()) {
    for (const Transform* p = c.transform().parent(); p; p = p->parent()) s.chain.emplace_back(p, 0u);
  } else {
    for (const Transform* p = &c.transform(); p && p != stop; p = p->parent()) s.chain.emplace_back(p, p->changeCount());
  }
  s.bodyScale = stop->lossyScale();
}

bool PhysicsWorld::ChainChanged(const Collider& c) const {
  const auto& s = *c.state_;
  const Transform* stop = &s.link->object->transform();
  if (s.link == s.ownStatic.get()) {
    // A static shape re-checks its ancestors: moved under a rigid body, it becomes its shape.
    const Transform* p = c.transform().parent();
    for (const auto& [t, count] : s.chain) {
      // Stored pointers are compared, not followed. If the chain has become shorter, p is null,
      // differs from t and returns before it is used.
      if (p != t) return true;
      p = p->parent();
    }
    if (p) return true;
  } else {
    const Transform* p = &c.transform();
    for (const auto& [t, count] : s.chain) {
      if (p != t || p->changeCount() != count) return true;
      p = p->parent();
    }
    if (p != stop) return true;
  }
  // Scale is baked into the fixtures, so a new scale of the body's object calls for a rebuild
  // although the body frame ignores it.
  return !(stop->lossyScale() == s.bodyScale);
}

void PhysicsWorld::ReattachSubtree(SceneObject& root) {
  for (Collider* c : root.GetComponentsInChildren<Collider>()) {
    if (!c->state_->registered) continue;
    if (ResolveLink(*c) != c->state_->link) Attach(*c);
  }
}

// Wakes bodies by two routes: existing contacts reach those that touched the body where it was,
// and the box query reaches sleeping dynamic bodies where it is now, with which no contact exists
// yet.
void PhysicsWorld::WakeAround(b2Body* body) {
  for (b2ContactEdge* ce = body->GetContactList(); ce; ce = ce->next) ce->other->SetAwake(true);
  struct Query : b2QueryCallback {
    b2Body* self;
    bool ReportFixture(b2Fixture* f) override {
      b2Body* b = f->GetBody();
      if (b != self && b->GetType() == b2_dynamicBody && !b->IsAwake()) b->SetAwake(true);
      return true;
    }
  } query;
  query.self = body;
  for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext())
    for (int32 i = 0; i < f->GetShape()->GetChildCount(); ++i) world_->QueryAABB(&query, f->GetAABB(i));
}

// Checks from the most drastic change to the mildest. A new chain, shape or trigger flag rebuilds
// through Attach; material, density and layer are changed on the existing fixtures, so their
// contacts survive.
void PhysicsWorld::SyncCollider(Collider& c) {
  auto& s = *c.state_;
  if (!s.link || ChainChanged(c)) {
    Attach(c);
    return;
  }
  scratchKey_.clear();
  c.ShapeKey(scratchKey_);
  if (scratchKey_ != s.shapeKey || c.isTrigger != s.trigger) {
    Attach(c);
    return;
  }
  b2Body* body = s.link->body;
  if (!(c.material == s.material)) {
    s.material = c.material;
    for (b2Fixture* f : s.fixtures) {
      f->SetFriction(std::max(0.0f, c.material.friction));
      f->SetRestitution(std::max(0.0f, c.material.bounciness));
    }
    // Contacts already touching mixed the old values; mix them again.
    for (b2ContactEdge* ce = body->GetContactList(); ce; ce = ce->next) {
      b2Contact* k = ce->contact;
      if (std::find(s.fixtures.begin(), s.fixtures.end(), k->GetFixtureA()) != s.fixtures.end() ||
          std::find(s.fixtures.begin(), s.fixtures.end(), k->GetFixtureB()) != s.fixtures.end()) {
        k->ResetFriction();
        k->ResetRestitution();
      }
    }
  }
  if (c.density != s.density) {
    s.density = c.density;
    for (b2Fixture* f : s.fixtures) f->SetDensity(c.isTrigger ? 0.0f : std::max(0.0f, c.density));
    // SetDensity alone leaves the body's mass as it was; the new value counts once mass is applied
    // again.
    if (s.link->rigidBody) s.link->rigidBody->ApplyMass();
  }
  int layer = c.layer();
  if (layer != s.layer) {
    s.layer = layer;
    for (b2Fixture* f : s.fixtures) {
      b2Filter filter = f->GetFilterData();
      if (layer >= 0 && layer < 16) {
        filter.categoryBits = static_cast<uint16>(1u << layer);
        filter.maskBits = static_cast<uint16>(engine_.project().CollisionMask(layer) & 0xFFFFu);
      }
      f->SetFilterData(filter);  // also asks Box2D to filter this shape's contacts again
    }
  }
}

// ---- transforms ----

void PhysicsWorld::SyncLinkPose(BodyLink& link) {
  if (!link.body) return;
  const Transform& t = link.object->transform();
  Vec3 p = t.position();
  float r = t.rotation();
  // Exact comparison works because the synced values were read from this same transform. A change
  // in z alone is ignored.
  if (p.x == link.syncedPosition.x && p.y == link.syncedPosition.y && r == link.syncedRotation) return;
  // Game code moved it: teleport the body there, keeping its velocity.
  link.body->SetTransform(b2Vec2(p.x, p.y), r * kDegToRad);
  link.syncedPosition = p.xy();
  link.syncedRotation = r;
  // Recording the new body pose keeps WriteTransforms from taking this teleport for movement made
  // by the step.
  link.bodyPosition = link.body->GetPosition();
  link.bodyAngle = link.body->GetAngle();
  if (link.body->GetType() == b2_staticBody) WakeAround(link.body);
  else link.body->SetAwake(true);
}

// The order matters: attaching colliders can add or drop links, so links follow, and joints come
// last because they read the bodies' angles when built. The first two loops use indexes, which
// stay usable if a list grows.
void PhysicsWorld::SyncTransforms() {
  if (stepping_) return;
  for (size_t i = 0; i < colliders_.size(); ++i) SyncCollider(*colliders_[i]);
  for (size_t i = 0; i < links_.size(); ++i) SyncLinkPose(*links_[i]);
  std::vector<Joint*> joints = joints_;
  for (Joint* j : joints)
    if (j->state_->registered) SyncJoint(*j);
}

void PhysicsWorld::WriteTransforms() {
  written_.clear();
  for (BodyLink* link : links_) {
    b2Body* b = link->body;
    if (!b || b->GetType() == b2_staticBody || !b->IsEnabled()) continue;
    b2Vec2 p = b->GetPosition();
    float a = b->GetAngle();
    // Each side is compared with its own remembered pose. Degrees turned into radians and back may
    // differ in the last bits, so comparing across would report movement that did not happen.
    if (p == link->bodyPosition && a == link->bodyAngle) continue;
    link->bodyPosition = p;
    link->bodyAngle = a;
    written_.push_back(link);
  }
  // Parents first would be enough; bodies nested under moving bodies are set again when a
  // parent written after them moved them away.
  for (int pass = 0; pass < 8; ++pass) {
    bool again = false;
    for (BodyLink* link : written_) {
      Transform& t = link->object->transform();
      Vec3 cur = t.position();
      // The first pass writes each listed body. Later passes rewrite those whose transform no
      // longer matches what was written, and the loop stops at a pass with nothing to do, or after
      // eight.
      if (pass > 0 && cur.x == link->syncedPosition.x && cur.y == link->syncedPosition.y &&
          t.rotation() == link->syncedRotation)
        continue;
      t.SetPosition({link->bodyPosition.x, link->bodyPosition.y, cur.z});
      t.SetRotation(link->bodyAngle * kRadToDeg);
      // Reads the pose back instead of storing what was set, since going through a parent's
      // transform can round it. SyncLinkPose would otherwise see a move by game code.
      link->syncedPosition = t.position().xy();
      link->syncedRotation = t.rotation();
      again = true;
    }
    if (!again) break;
  }
}

// ---- moves asked for by MovePosition / MoveRotation ----

void PhysicsWorld::PrepareMoves(float dt) {
  for (BodyLink* link : links_) {
    RigidBody* rb = link->rigidBody;
    if (!rb || !link->body || (!rb->hasMovePosition_ && !rb->hasMoveRotation_)) continue;
    b2Body* b = link->body;
    rb->movingBody_ = true;
    rb->savedVelocity_ = FromB2(b->GetLinearVelocity());
    rb->savedAngularVelocity_ = b->GetAngularVelocity();
    if (rb->hasMovePosition_) b->SetLinearVelocity(ToB2((rb->movePosition_ - FromB2(b->GetPosition())) / dt));
    if (rb->hasMoveRotation_) b->SetAngularVelocity((rb->moveRotation_ * kDegToRad - b->GetAngle()) / dt);
    rb->hasMovePosition_ = rb->hasMoveRotation_ = false;
  }
}

// Puts back the velocities saved before the step, so the borrowed speed does not carry on. Changes
// the step made to the velocity of such a body are dropped with it.
void PhysicsWorld::FinishMoves() {
  for (BodyLink* link : links_) {
    RigidBody* rb = link->rigidBody;
    if (!rb || !rb->movingBody_) continue;
    rb->movingBody_ = false;
    if (!link->body) continue;
    link->body->SetLinearVelocity(ToB2(rb->savedVelocity_));
    link->body->SetAngularVelocity(rb->savedAngularVelocity_);
  }
}

// ---- joints ----

void PhysicsWorld::AddJoint(Joint& j) {
  auto& s = *j.state_;
  if (s.registered) return;
  s.world = this;
  s.registered = true;
  joints_.push_back(&j);
}

void PhysicsWorld::RemoveJoint(Joint& j) {
  auto& s = *j.state_;
  if (!s.registered) return;
  if (s.joint) {
    world_->DestroyJoint(s.joint);
    s.joint = nullptr;
  }
  s.body = s.connected = nullptr;
  s.registered = false;
  EraseOne(joints_, &j);
}

// Releases the Box2D joint but leaves the component in joints_; RemoveJoint takes it out. The
// IsDestroyed check avoids destroying a component twice.
void PhysicsWorld::DestroyJointNow(Joint& j, bool destroyComponent) {
  auto& s = *j.state_;
  if (s.joint) {
    world_->DestroyJoint(s.joint);
    s.joint = nullptr;
  }
  s.body = s.connected = nullptr;
  if (destroyComponent && !j.IsDestroyed()) Destroy(&j);
}

void PhysicsWorld::OnJointGoodbye(b2Joint* joint) {
  auto* j = reinterpret_cast<Joint*>(joint->GetUserData().pointer);
  if (!j) return;
  j->state_->joint = nullptr;
  j->state_->body = j->state_->connected = nullptr;
  if (!j->IsDestroyed()) Destroy(j);
}

void PhysicsWorld::SyncJoint(Joint& j) {
  auto& s = *j.state_;
  if (j.IsDestroyed()) {
    // Destroyed joints stop holding at once, not at the end of the frame.
    DestroyJointNow(j, false);
    return;
  }
  RigidBody* own = j.attachedRigidbody();
  RigidBody* conn = j.connectedBody.Get();
  // A nonzero generation means a body was assigned. If it no longer resolves, that body is gone,
  // which differs from a joint that was meant to hold to the world.
  bool connectedLost = j.connectedBody.id().generation != 0 && !conn;
  if (connectedLost || (s.hadBody && !own)) {
    DestroyJointNow(j, true);
    return;
  }
  if (s.joint) {
    bool same = own == s.body && conn == s.connected && j.connectedBody.id() == s.connectedId && j.anchor == s.anchor &&
                j.connectedAnchor == s.connectedAnchor && j.enableCollision == s.enableCollision;
    if (same) {
      // ApplyLive runs on each sync, so settings it covers take effect without a rebuild. A change
      // in the fields compared above destroys the joint and builds it anew.
      j.ApplyLive(*s.joint);
      return;
    }
    world_->DestroyJoint(s.joint);
    s.joint = nullptr;
  }
  if (!own || own == conn) {
    if (!s.warned) {
      Log::Warn("object \"", j.name(), "\": ", j.TypeName(),
                own ? " is connected to its own body" : " has no rigid body to hold; it does nothing");
      s.warned = true;
    }
    return;
  }
  b2Body* a = own->link_->body;
  b2Body* b = conn ? conn->link_->body : ground_;
  if (!a || !b) return;  // a body not in the world yet: built when it is

  const Transform& ownT = own->transform();
  Vec2 worldA = j.transform().TransformPoint(j.anchor);
  if (j.autoConfigureConnectedAnchor) j.connectedAnchor = conn ? conn->transform().InverseTransformPoint(worldA) : worldA;
  Vec2 worldB = conn ? conn->transform().TransformPoint(j.connectedAnchor) : j.connectedAnchor;
  Joint::BuildArgs args;
  // Anchors are given in the objects' scaled local space, but Box2D wants the unscaled body frame,
  // so both go by way of world space. Without a connected body, worldB is used as it is, the
  // ground body being at the origin.
  args.bodyA = a;
  args.bodyB = b;
  args.localAnchorA = BodyFrame(ownT).Inverse().Apply(worldA);
  args.localAnchorB = conn ? BodyFrame(conn->transform()).Inverse().Apply(worldB) : worldB;
  args.referenceAngle = b->GetAngle() - a->GetAngle();
  args.collideConnected = j.enableCollision;
  b2Joint* built = j.Build(*world_, args);
  if (!built) return;
  built->GetUserData().pointer = reinterpret_cast<uintptr_t>(&j);
  s.joint = built;
  s.body = own;
  s.connected = conn;
  s.hadBody = true;
  // Saved after the connected anchor may have been configured above; an earlier copy would differ
  // at the next sync and force a rebuild.
  s.connectedId = j.connectedBody.id();
  s.anchor = j.anchor;
  s.connectedAnchor = j.connectedAnchor;
  s.enableCollision = j.enableCollision;
  j.ApplyLive(*built);
}

// Box2D keeps impulses, and multiplying by 1 / dt makes them forces: at dt = 0.02 an impulse of 3
// is a force of 150. A joint with both limits infinite is skipped, and a load equal to a limit
// still holds.
void PhysicsWorld::BreakJoints(float dt) {
  std::vector<Joint*> joints = joints_;
  for (Joint* j : joints) {
    auto& s = *j->state_;
    if (!s.joint || (std::isinf(j->breakForce) && std::isinf(j->breakTorque))) continue;
    float force = s.joint->GetReactionForce(1.0f / dt).Length();
    float torque = std::fabs(s.joint->GetReactionTorque(1.0f / dt));
    if (force > j->breakForce || torque > j->breakTorque) DestroyJointNow(*j, true);
  }
}

// ---- the step ----

void PhysicsWorld::FixedStep(float dt) {
  // Written this way, the test rejects NaN as well as zero and negative steps, which matters
  // because dt is a divisor below.
  if (!(dt > 0)) return;
  SyncTransforms();
  PrepareMoves(dt);
  stepping_ = true;
  world_->Step(dt, velocityIterations, positionIterations);
  // Cleared before Dispatch, so handlers may call SyncTransforms, which does nothing while
  // stepping_ is set. Transforms are already written by then, and handlers see the poses after the
  // step.
  stepping_ = false;
  FinishMoves();
  BreakJoints(dt);
  WriteTransforms();
  Dispatch();
}

}  // namespace eng
