#pragma once
// Raw input as it arrives from a source, before the per-frame edges are worked out.
#include "engine/base/math.h"
#include "engine/input/keys.h"

namespace eng {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct InputEvent {
  enum Type { KeyDown, KeyUp, MouseDown, MouseUp, MouseMove, TouchBegan, TouchMoved, TouchEnded,
              FocusLost, FocusGained, Quit, Resized, PadButtonDown, PadButtonUp, PadStick } type;
  Key key = Key::Unknown;
  int button = 0;   // mouse button: 0 left, 1 right, 2 middle
  int finger = 0;   // touch id
  Vec2 position{};  // window pixels, origin at the top left, y down
  int width = 0, height = 0;  // Resized
  PadButton padButton = PadButton::A;
  Vec2 stick{};  // PadStick: the left stick, each axis -1..1, x to the right, y up
};

}  // namespace eng
