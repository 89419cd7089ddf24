#pragma once
// A component that can let pointer hits pass through its object (and the objects under it):
// a hit counts only where every enabled filter on the object and its parents says it is valid.
#include "engine/base/math.h"
#include "engine/scene/component.h"

namespace eng {

class RaycastFilter : public Component {
 public:
  // `screenPoint` is in window pixels, top left origin.
  virtual bool IsRaycastLocationValid(Vec2 screenPoint) { return true; }
};

// On a canvas: while it is disabled the canvas takes no pointer input at all (and blocks none).
// A canvas without one takes input.
class GraphicRaycaster : public Component {};

}  // namespace eng
