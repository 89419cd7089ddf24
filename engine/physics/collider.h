#pragma once
// A shape that takes part in physics. A collider belongs to the nearest rigid body on its object
// or up its parent chain (so a child's shape moves with its parent's body, placed where the child
// sits, scale included); without one it is a static shape that follows its object when game code
// moves it. A trigger (isTrigger) reports overlaps instead of pushing back.
//
// The fields may be changed at any time; the physics picks the change up at its next step (or at
// Physics::SyncTransforms).
#include <memory>
#include <vector>

#include "engine/physics/physics_types.h"
#include "engine/scene/component.h"

namespace eng {

namespace physics_detail {
struct ColliderState;
class Listener;
}  // namespace physics_detail

class Collider : public Component {
 public:
  Collider();
  ~Collider() override;

  Vec2 offset;  // in the object's local space
  bool isTrigger = false;
  PhysicsMaterial material;
  // Mass per unit area, used when the body's mass is automatic; triggers weigh nothing.
  float density = 1;

  // World-space box around the shape (around where it would be when disabled).
  Bounds2 bounds() const;
  // The rigid body the shape moves with; null for a static shape.
  RigidBody* attachedRigidbody() const;
  bool OverlapPoint(Vec2 worldPoint) const;
  // The object's physics layer.
  int layer() const;
  // Registration order: colliders enabled earlier come first in query results.
  uint64_t creationOrder() const;

  // Receives the shape's pieces (circles and convex counter-clockwise polygons).
  class ShapeSink {
   public:
    virtual ~ShapeSink() = default;
    virtual void Circle(Vec2 center, float radius) = 0;
    virtual void Polygon(const std::vector<Vec2>& convex) = 0;
  };
  // The shape mapped through `toSpace` (from the object's local space).
  virtual void BuildShapes(const Affine2& toSpace, ShapeSink& sink) const = 0;
  // The shape's own values, to tell when they changed.
  virtual void ShapeKey(std::vector<float>& out) const = 0;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class PhysicsWorld;
  friend class physics_detail::Listener;
  std::unique_ptr<physics_detail::ColliderState> state_;
};

}  // namespace eng
