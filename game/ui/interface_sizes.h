#pragma once
// Interface pictures are drawn at the size they show at on a 1080-line screen; the canvases are
// laid out for 720 lines. A picture's size in the layout is therefore its 1080p size over 1.5,
// whichever sheet (full or half resolution) the sprite came from.
#include "engine/render/sprite.h"
#include "engine/ui/image.h"

namespace game {

inline constexpr float kInterfacePictureScale = 4.0f / 3.0f;  // engine units per pixel -> layout units

inline eng::Vec2 InterfaceSizeOf(const eng::Sprite& sprite) {
  float k = eng::Image::CanvasUnitsPerPixel(sprite) * kInterfacePictureScale;
  return {static_cast<float>(sprite.w) * k, static_cast<float>(sprite.h) * k};
}

}  // namespace game
