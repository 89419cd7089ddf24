#pragma once
// A raycast filter for an interface graphic: it takes touches only while AcceptMouse is set.
#include "engine/base/math.h"
#include "engine/ui/raycast_filter.h"

namespace game {

class GraphicIgnoreRaycast : public eng::RaycastFilter {
 public:
  bool AcceptMouse = true;
  bool IsRaycastLocationValid(eng::Vec2 screenPoint) override { return AcceptMouse; }
};

}  // namespace game
