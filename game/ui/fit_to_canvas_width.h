#pragma once
// Shrinks its interface rectangle, evenly, so that it fits the width of its canvas on screens
// narrower than the layout's 16:9 (a 4:3 or 5:4 window); it never grows it.
#include "engine/scene/component.h"

namespace game {

class FitToCanvasWidth : public eng::Component {
 public:
  float margin = 24;  // layout units kept free at each side

  float scale() const { return _scale; }
  void Start() override { LateUpdate(); }
  void LateUpdate() override;

 private:
  float _scale = 1;
};

}  // namespace game
