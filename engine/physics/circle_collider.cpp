/*
 * Feeds the physics a circle, with both centre and radius mapped through `toSpace`.
 */
#include "engine/physics/circle_collider.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/reflection.h"

namespace eng {

TC_REGISTER_COMPONENT_BASE(CircleCollider, Collider) { t.Field("radius", &CircleCollider::radius); }

void CircleCollider::BuildShapes(const Affine2& toSpace, ShapeSink& sink) const {
  // Lengths of (a, b) and (c, d): with 2 and 3, a radius of 0.5 becomes 1.5.
  float sx = std::sqrt(toSpace.a * toSpace.a + toSpace.b * toSpace.b);
  float sy = std::sqrt(toSpace.c * toSpace.c + toSpace.d * toSpace.d);
  sink.Circle(toSpace.Apply(offset), std::fabs(radius) * std::max(sx, sy));
}

void CircleCollider::ShapeKey(std::vector<float>& out) const { out.insert(out.end(), {offset.x, offset.y, radius}); }

}  // namespace eng
