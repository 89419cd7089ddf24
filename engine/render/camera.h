#pragma once
// An orthographic camera: it looks down the z axis at its object's x and y, and shows
// `orthographicSize` world units above and below its centre; the width follows the window's
// aspect ratio. Screen points are window pixels with the origin at the top left, y down;
// viewport points run from (0, 0) at the bottom left to (1, 1) at the top right.
#include "engine/base/math.h"
#include "engine/scene/component.h"

namespace eng {

class Camera : public Component {
 public:
  float orthographicSize = 5;
  Color backgroundColor = Color::FromBytes(20, 22, 48);
  int depth = 0;

  // The camera the game sees through: the first enabled one tagged "MainCamera", else the first enabled one.
  static Camera* main();

  // Enabled cameras keep themselves in a short list, so that main() (asked many times a frame)
  // does not search every object of the world.
  void OnEnable() override;
  void OnDisable() override;
  ~Camera() override;

  float aspect() const;
  float viewHeight() const { return orthographicSize * 2; }
  float viewWidth() const { return viewHeight() * aspect(); }
  Vec2 center() const { return transform().position().xy(); }

  Vec2 ScreenToWorld(Vec2 screen) const;
  Vec2 WorldToScreen(Vec2 world) const;
  Vec2 WorldToViewport(Vec2 world) const;
  Vec2 ViewportToWorld(Vec2 viewport) const;
  // The world-to-pixels map used for drawing: pixel = ToScreen().Apply(world).
  Affine2 ToScreen() const;
};

}  // namespace eng
