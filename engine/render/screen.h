#pragma once
#include <vector>
// The window's size in pixels (the game's "screen"), and the display it is on.

namespace eng {

struct ScreenState {
  int width = 1280;
  int height = 720;
  int displayWidth = 1920;
  int displayHeight = 1080;
  bool fullscreen = false;
  // Enabled cameras keep themselves here, so that Camera::main() (asked many times a frame)
  // does not search every object of the world; it goes with the engine that owns it.
  std::vector<class Camera*> enabledCameras;
};

struct Screen {
  static int width();
  static int height();
  static float aspect() { return height() > 0 ? static_cast<float>(width()) / static_cast<float>(height()) : 1.0f; }
};

}  // namespace eng
