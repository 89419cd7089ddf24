#pragma once
// A picture of an interface tree, stretched over its rectangle (Simple), or drawn Sliced (scene
// field "imageType", as "type" names the component): the
// sprite's borders keep their size and the middle stretches. Without a sprite it is a flat
// rectangle of its colour.
#include "engine/render/sprite.h"
#include "engine/scene/field_codec.h"
#include "engine/ui/graphic.h"

namespace eng {

enum class ImageType { Simple, Sliced };
TC_ENUM_NAMES(ImageType, {"Simple", ImageType::Simple}, {"Sliced", ImageType::Sliced})

class Image : public Graphic {
 public:
  SpriteRef sprite;
  ImageType type = ImageType::Simple;
  bool preserveAspect = false;  // Simple: fit the sprite's shape inside the rectangle
  bool fillCenter = true;       // Sliced: draw the middle

  // Interface units per sprite pixel: 100 pixels per unit is one canvas unit per pixel.
  static float CanvasUnitsPerPixel(const Sprite& s) { return s.pixelsPerUnit > 0 ? 100.0f / s.pixelsPerUnit : 1.0f; }
  // Sizes the rectangle to the sprite's own size.
  void SetNativeSize();

  void DrawUi(UiDrawContext& ctx, const UiNode& node) override;
};

}  // namespace eng
