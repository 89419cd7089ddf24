#pragma once
// Draws a sprite at its object's world placement (rotation and uneven scale through the parent
// chain included), tinted by `color`, in the world pass. A disabled renderer draws nothing.
#include <string>

#include "engine/render/draw_list.h"
#include "engine/render/sprite.h"
#include "engine/scene/component.h"

namespace eng {

class SpriteRenderer : public Component, public WorldDrawable {
 public:
  SpriteRef sprite;
  Color color = Color::White();
  std::string sortingLayer = "Default";
  int order = 0;
  bool flipX = false, flipY = false;

  // The sprite's corners in world units, counter-clockwise from the bottom left.
  bool WorldCorners(Vec2 out[4]) const;
  Rect bounds() const;

  const Component& drawableComponent() const override { return *this; }
  const std::string& drawSortingLayer() const override { return sortingLayer; }
  int drawSortingOrder() const override { return order; }
  bool DrawBounds(Rect& out) override;
  void Draw(WorldDrawContext& ctx) override;
};

// The sprite's quad in its own units (pivot at the origin), flips applied, counter-clockwise
// from the bottom left; and the texture coordinates that go with those corners.
void SpriteQuad(const Sprite& sprite, bool flipX, bool flipY, Vec2 local[4], Vec2 uv[4]);
// Appends a sprite placed by `localToScreen` (sprite units to window pixels).
void DrawSprite(GeometryBatch& batch, const Sprite& sprite, const Affine2& localToScreen, const Color& color,
                bool flipX = false, bool flipY = false);

}  // namespace eng
