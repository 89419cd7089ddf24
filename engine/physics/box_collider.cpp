/*
 * Feeds the physics a rectangle as one four-cornered polygon mapped through `toSpace`.
 */
#include "engine/physics/box_collider.h"

#include <cmath>

#include "engine/scene/reflection.h"

namespace eng {

TC_REGISTER_COMPONENT_BASE(BoxCollider, Collider) { t.Field("size", &BoxCollider::size); }

void BoxCollider::BuildShapes(const Affine2& toSpace, ShapeSink& sink) const {
  // A negative size gives the same box; without fabs, one negative side would make the corners run
  // clockwise.
  float hx = std::fabs(size.x) * 0.5f, hy = std::fabs(size.y) * 0.5f;
  sink.Polygon({toSpace.Apply(offset + Vec2(-hx, -hy)), toSpace.Apply(offset + Vec2(hx, -hy)),
                toSpace.Apply(offset + Vec2(hx, hy)), toSpace.Apply(offset + Vec2(-hx, hy))});
}

void BoxCollider::ShapeKey(std::vector<float>& out) const { out.insert(out.end(), {offset.x, offset.y, size.x, size.y}); }

}  // namespace eng
