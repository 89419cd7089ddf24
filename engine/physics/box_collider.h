#pragma once
// A rectangle of `size`, centred on `offset` in the object's local space.
#include "engine/physics/collider.h"

namespace eng {

class BoxCollider : public Collider {
 public:
  Vec2 size{1, 1};

  void BuildShapes(const Affine2& toSpace, ShapeSink& sink) const override;
  void ShapeKey(std::vector<float>& out) const override;
};

}  // namespace eng
