#pragma once
// Draws a sprite at its object's world placement (rotation and uneven scale through the parent
// chain included), tinted by `color`, in the world pass. A disabled renderer draws nothing.
#include <memory>
#include <string>
#include <vector>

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

  void OnEnable() override { ShowInWorld(); }
  void OnDisable() override { HideFromWorld(); }

  const Component& drawableComponent() const override { return *this; }
  const std::string& drawSortingLayer() const override { return sortingLayer; }
  int drawSortingOrder() const override { return order; }
  bool DrawBounds(Rect& out) override;
  void Draw(WorldDrawContext& ctx) override;
  bool OpaqueBounds(Rect& out) override;
  void MoreOpaqueBounds(std::vector<Rect>& out) override;

 private:
  // The sprite's quad and texture, taken again only when the sprite or a flip changes (a sprite
  // is not changed once it is shown): bounds and drawing ask for them every frame. The weak
  // reference tells a sprite that has gone from a new one that happens to take its place in
  // memory, and does not keep a replaced sprite loaded.
  // A piece of the sprite in picture fractions, as the opaque part below.
  struct Piece {
    float s0, t0, s1, t1;
    bool opaque;
  };
  struct Quad {
    std::weak_ptr<const Sprite> sprite;
    const Sprite* raw = nullptr;
    Texture* texture = nullptr;  // the sprite's own, alive while the sprite is
    bool flipX = false, flipY = false;
    Vec2 local[4], uv[4];
    // The sprite's opaque part in picture fractions (s across from the left, t up from the
    // bottom); s0 >= s1 when it has none.
    float s0 = 0, t0 = 0, s1 = 0, t1 = 0;
    std::vector<Piece> pieces;  // the sprite's pieces, when it is cut into them
    // The corners in world units and the placement they were worked out under (0: not yet):
    // most sprites do not move from one frame to the next, and bounds, cover and drawing all
    // ask for them.
    uint32_t worldVersion = 0;
    Affine2 toWorld;
    Vec2 world[4];
  };
  const Quad& CurrentQuad() const;
  // CurrentQuad() with its world corners up to date.
  const Quad& PlacedQuad() const;
  bool Unfaded() const;
  mutable Quad quad_;
};

// The sprite's quad in its own units (pivot at the origin), flips applied, counter-clockwise
// from the bottom left; and the texture coordinates that go with those corners.
void SpriteQuad(const Sprite& sprite, bool flipX, bool flipY, Vec2 local[4], Vec2 uv[4]);
// Appends a sprite placed by `localToScreen` (sprite units to window pixels).
void DrawSprite(GeometryBatch& batch, const Sprite& sprite, const Affine2& localToScreen, const Color& color,
                bool flipX = false, bool flipY = false);

}  // namespace eng
