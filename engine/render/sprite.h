#pragma once
// A sprite: a rectangle of a texture with a pivot and a pixels-per-unit scale.
// Rectangles are in texture pixels from the top left. The pivot is a fraction of the rectangle
// from its bottom left corner (x to the right, y up, as in the world): (0.5, 0.5) is the centre.
// Scene fields name sprites as {"sprite": "name"}, looked up in the SpriteLibrary.
#include <memory>
#include <string>
#include <vector>

#include "engine/base/math.h"
#include "engine/scene/field_codec.h"

namespace eng {

class Texture;

// Widths of a sprite's edges that stay unscaled when an interface image is drawn sliced
// (texture pixels).
struct SpriteBorder {
  float left = 0, bottom = 0, right = 0, top = 0;
  bool empty() const { return left <= 0 && bottom <= 0 && right <= 0 && top <= 0; }
};

// The part of a sprite's rectangle that is wholly opaque, in texture pixels from the rectangle's
// top left: drawn without blending when the sprite is not faded.
struct SpriteOpaque {
  int x = 0, y = 0, w = 0, h = 0;
  bool empty() const { return w <= 0 || h <= 0; }
};

// A part of a big picture's rectangle (texture pixels from the rectangle's top left) drawn on its
// own: opaque ones without blending while the sprite is not faded, the others blended. A sprite
// cut into pieces draws only them; what they leave out is see-through and is not drawn at all.
struct SpritePiece {
  int x = 0, y = 0, w = 0, h = 0;
  bool opaque = false;
};

struct Sprite {
  std::string name;
  std::shared_ptr<Texture> texture;  // null: the picture could not be read; the sprite draws nothing
  int x = 0, y = 0, w = 0, h = 0;
  Vec2 pivot{0.5f, 0.5f};
  float pixelsPerUnit = 100;
  SpriteBorder border;
  SpriteOpaque opaque;
  std::vector<SpritePiece> pieces;  // empty: the whole rectangle, `opaque` unblended

  // Size in world units.
  Vec2 worldSize() const {
    float ppu = pixelsPerUnit > 0 ? pixelsPerUnit : 100;
    return {static_cast<float>(w) / ppu, static_cast<float>(h) / ppu};
  }
};

using SpriteRef = std::shared_ptr<const Sprite>;

// {"sprite": "name"}; null clears the field. An unknown name is a content error naming it.
template <> struct FieldCodec<SpriteRef> {
  static void Read(const nlohmann::json& j, SpriteRef& out, FieldReader& r);
};

}  // namespace eng
