#pragma once
// Gives its canvas the main camera when it starts.
#include "engine/scene/component.h"

namespace game {

class SetCanvasToMainCamera : public eng::Component {
 public:
  void Start() override;
};

}  // namespace game
