#pragma once
// A raycast filter for an interface graphic: it takes touches only while AcceptMouse is set.
#include "engine/base/math.h"
#include "engine/scene/component.h"

namespace game {

class GraphicIgnoreRaycast : public eng::Component {
 public:
  bool AcceptMouse = true;
  bool IsRaycastLocationValid(eng::Vec2 screenPoint) const { return AcceptMouse; }
};

}  // namespace game
