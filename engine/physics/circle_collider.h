#pragma once
// A circle of `radius` around `offset` in the object's local space. Under an uneven scale the
// radius follows the larger of the two scale factors.
#include "engine/physics/collider.h"

namespace eng {

class CircleCollider : public Collider {
 public:
  float radius = 0.5f;

  void BuildShapes(const Affine2& toSpace, ShapeSink& sink) const override;
  void ShapeKey(std::vector<float>& out) const override;
};

}  // namespace eng
