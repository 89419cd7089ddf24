#pragma once
// One outline (`points`) or several (`paths`, used instead when not empty), in the object's local
// space and moved by `offset`. Outlines may be concave and of any length: they are split into the
// convex pieces of at most eight corners that the physics accepts.
#include <vector>

#include "engine/physics/collider.h"

namespace eng {

class PolygonCollider : public Collider {
 public:
  std::vector<Vec2> points;
  std::vector<std::vector<Vec2>> paths;

  int pathCount() const { return paths.empty() ? (points.empty() ? 0 : 1) : static_cast<int>(paths.size()); }
  const std::vector<Vec2>& GetPath(int i) const { return paths.empty() ? points : paths.at(static_cast<size_t>(i)); }

  void BuildShapes(const Affine2& toSpace, ShapeSink& sink) const override;
  void ShapeKey(std::vector<float>& out) const override;

 private:
  mutable bool warnedCrossing_ = false;
};

}  // namespace eng
