#pragma once
// Removes its object on low-end devices (decorations they need not draw).
#include "engine/scene/component.h"

namespace game {

class LowDevicesDisabler : public eng::Component {
 public:
  void Start() override;
};

}  // namespace game
