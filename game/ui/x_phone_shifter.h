#pragma once
// Moves its interface rectangle once by (shiftX, shiftY), on the tall phone screens whose corners
// are cut (2436, 2688 or 1792 pixels on a side); other screens keep the layout as it is.
#include "engine/scene/component.h"

namespace game {

class XPhoneShifter : public eng::Component {
 public:
  float shiftX = 0;
  float shiftY = 0;

  // Whether a screen of that size gets the shift.
  static bool IsCutCornerScreen(int width, int height);
  void Start() override;
};

}  // namespace game
