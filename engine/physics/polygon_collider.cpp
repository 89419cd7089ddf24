/*
 * Turns each outline into convex polygons small enough for Box2D, and lists the local-space
 * numbers those polygons are built from.
 */
#include "engine/physics/polygon_collider.h"

#include <box2d/b2_settings.h>

#include "engine/base/log.h"
#include "engine/physics/polygon_decomposition.h"
#include "engine/scene/reflection.h"

namespace eng {

TC_REGISTER_COMPONENT_BASE(PolygonCollider, Collider) {
  t.Field("points", &PolygonCollider::points).Field("paths", &PolygonCollider::paths);
}

void PolygonCollider::BuildShapes(const Affine2& toSpace, ShapeSink& sink) const {
  for (int i = 0; i < pathCount(); ++i) {
    std::vector<Vec2> outline;
    // offset is added before the transform, so it counts in local units.
    for (Vec2 p : GetPath(i)) outline.push_back(toSpace.Apply(p + offset));
    bool fellBack = false;
    for (const auto& piece : polygon::Decompose(outline, b2_maxPolygonVertices, &fellBack)) sink.Polygon(piece);
    if (fellBack && !warnedCrossing_) {
      warnedCrossing_ = true;
      Log::Warn("object \"", name(), "\": a PolygonCollider outline crosses itself; its convex hull is used instead");
    }
  }
}

void PolygonCollider::ShapeKey(std::vector<float>& out) const {
  out.push_back(offset.x);
  out.push_back(offset.y);
  for (int i = 0; i < pathCount(); ++i) {
    const auto& path = GetPath(i);
    // The length comes before the corners so that the same numbers grouped differently, say 3 + 5
    // corners against 4 + 4, give different keys.
    out.push_back(static_cast<float>(path.size()));
    for (Vec2 p : path) {
      out.push_back(p.x);
      out.push_back(p.y);
    }
  }
}

}  // namespace eng
