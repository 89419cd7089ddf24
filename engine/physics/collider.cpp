/*
 * Ties a collider's life to the physics world and answers questions about its shape. OnEnable
 * looks the world up once and keeps it in state_, where the later callbacks and the destructor
 * find it. A collider that was never enabled has no world, and those calls then do nothing.
 */
#include "engine/physics/collider.h"

#include <algorithm>

#include "engine/physics/physics_internal.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/engine.h"
#include "engine/scene/reflection.h"

namespace eng {

TC_REGISTER_COMPONENT(Collider) {
  t.Field("offset", &Collider::offset)
      .Field("isTrigger", &Collider::isTrigger)
      .Field("material", &Collider::material)
      .Field("density", &Collider::density);
}

Collider::Collider() : state_(std::make_unique<physics_detail::ColliderState>()) {}

Collider::~Collider() {
  if (state_->world) state_->world->ForgetCollider(*this);
}

void Collider::OnEnable() {
  if (!state_->world) state_->world = &PhysicsWorld::Of(Engine::Get());
  state_->world->AddCollider(*this);
}

void Collider::OnDisable() {
  if (state_->world) state_->world->RemoveCollider(*this, true);
}

void Collider::OnDestroy() {
  // Exits held back while a contact was being called go out while this collider is still whole.
  if (state_->world) state_->world->RunPostponedExits(this);
}

RigidBody* Collider::attachedRigidbody() const { return state_->link ? state_->link->rigidBody : nullptr; }

int Collider::layer() const { return gameObject().layer(); }

uint64_t Collider::creationOrder() const { return state_->serial; }

// A hit on one fixture is enough; with no fixtures the answer is false.
bool Collider::OverlapPoint(Vec2 worldPoint) const {
  for (b2Fixture* f : state_->fixtures)
    if (f->TestPoint(physics_detail::ToB2(worldPoint))) return true;
  return false;
}

// Runs BuildShapes into a local sink instead of reading fixtures, so the box follows the current
// fields and transform even before the physics picks them up.
Bounds2 Collider::bounds() const {
  struct Sink : ShapeSink {
    bool any = false;
    Bounds2 b;
    void Add(Vec2 lo, Vec2 hi) {
      // The first piece sets the box outright, so the default value of `b` never widens it.
      if (!any) {
        b = {lo, hi};
        any = true;
        return;
      }
      b.min = {std::min(b.min.x, lo.x), std::min(b.min.y, lo.y)};
      b.max = {std::max(b.max.x, hi.x), std::max(b.max.y, hi.y)};
    }
    void Circle(Vec2 c, float r) override { Add(c - Vec2(r, r), c + Vec2(r, r)); }
    void Polygon(const std::vector<Vec2>& pts) override {
      for (Vec2 p : pts) Add(p, p);
    }
  } sink;
  BuildShapes(transform().localToWorld(), sink);
  // A shape with no pieces gives an empty box at the object's position.
  if (!sink.any) {
    Vec2 p = transform().position().xy();
    return {p, p};
  }
  return sink.b;
}

}  // namespace eng
