/*
 * Compares the screen's pixel size with a short list at start and, on a match, adds the registered
 * offsets to the rectangle's anchored position.
 */
#include "game/ui/x_phone_shifter.h"

#include "engine/render/screen.h"
#include "engine/scene/reflection.h"
#include "engine/ui/rect_transform.h"

namespace game {

TC_REGISTER_COMPONENT(XPhoneShifter) {
  t.Field("shiftX", &XPhoneShifter::shiftX).Field("shiftY", &XPhoneShifter::shiftY);
}

// Either side may match, so 2436 counts in portrait and in landscape.
bool XPhoneShifter::IsCutCornerScreen(int width, int height) {
  for (int side : {2436, 2688, 1792})
    if (width == side || height == side) return true;
  return false;
}

void XPhoneShifter::Start() {
  if (!IsCutCornerScreen(eng::Screen::width(), eng::Screen::height())) return;
  if (auto* rect = GetComponent<eng::RectTransform>())
    rect->SetAnchoredPosition(rect->anchoredPosition() + eng::Vec2{shiftX, shiftY});
}

}  // namespace game
