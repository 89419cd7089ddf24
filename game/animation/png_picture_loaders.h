#pragma once
// Pictures too big for a sprite sheet, read from their own PNG files when their object is
// created: `SpriteToSpriteRendererPngLoader` fills a sprite renderer, `ImageLoadFromPng` an
// interface image. The file is the content's "<nameObject>.png"; an empty `nameObject` takes
// the name of the sprite the scene shows there, so a placeholder sprite names its own picture.
// The picture is shown at (`scale`, `scale`, 1) on the loader's object.
#include <string>

#include "engine/render/sprite.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace eng {
class SpriteRenderer;
class Image;
}  // namespace eng

namespace game {

// The sprite of the picture "<name>.png": the rectangle of `width` × `height` pixels from the
// picture's bottom-left corner, pivot at its centre, named after the file. A picture smaller
// than that rectangle is shown whole, at its own size, with a log line. Null, logged, when the
// name is unsafe or the file is not in the content.
eng::SpriteRef LoadPngPicture(const std::string& name, int width, int height);

struct PngPictureFields {
  static constexpr float kScale = 1.65f;
  float scale = kScale;
  std::string nameObject;  // the file name without ".png"; empty: the shown sprite's name
  int width = 1024;
  int height = 1024;
};

class SpriteToSpriteRendererPngLoader : public eng::Component, public PngPictureFields {
 public:
  eng::Handle<eng::SpriteRenderer> spriteRendered;  // empty: the renderer on this object

  void Awake() override;
};

class ImageLoadFromPng : public eng::Component, public PngPictureFields {
 public:
  eng::Handle<eng::Image> spriteRendered;  // empty: the image on this object

  void Awake() override;
};

}  // namespace game
