/*
 * Builds a sprite straight from a PNG file and puts it on a sprite renderer or an interface image.
 * Both Awake methods take the same path: find the target, settle the picture's name, replace the
 * target's sprite with the result of LoadPngPicture, then scale the object. The name has to be
 * settled first, because it may come from the very sprite that is about to be replaced.
 */
#include "game/animation/png_picture_loaders.h"

#include <algorithm>
#include <memory>

#include "engine/base/log.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "engine/resources/resources.h"
#include "engine/scene/engine.h"
#include "engine/scene/reflection.h"
#include "engine/ui/image.h"

namespace game {

TC_REGISTER_COMPONENT(SpriteToSpriteRendererPngLoader) {
  t.Field("scale", &SpriteToSpriteRendererPngLoader::scale)
      .Field("nameObject", &SpriteToSpriteRendererPngLoader::nameObject)
      .Field("spriteRendered", &SpriteToSpriteRendererPngLoader::spriteRendered)
      .Field("width", &SpriteToSpriteRendererPngLoader::width)
      .Field("height", &SpriteToSpriteRendererPngLoader::height);
}

TC_REGISTER_COMPONENT(ImageLoadFromPng) {
  t.Field("scale", &ImageLoadFromPng::scale)
      .Field("nameObject", &ImageLoadFromPng::nameObject)
      .Field("spriteRendered", &ImageLoadFromPng::spriteRendered)
      .Field("width", &ImageLoadFromPng::width)
      .Field("height", &ImageLoadFromPng::height);
}

eng::SpriteRef LoadPngPicture(const std::string& name, int width, int height) {
  eng::Engine* engine = eng::Engine::TryGet();
  if (!engine) return nullptr;
  if (name.empty()) {
    eng::Log::Warn("PNG picture: no file name, and no sprite shown to take it from");
    return nullptr;
  }
  eng::Resources& resources = engine->resources();
  const std::string file = name + ".png";
  // Exists refuses (and logs) a name that would leave the content folder.
  if (!resources.Exists(file)) {
    eng::Log::Warn("PNG picture ", file, " is not in the content");
    return nullptr;
  }
  std::shared_ptr<eng::Texture> texture = eng::Texture::Shared(resources, file);
  if (!texture) return nullptr;  // the reader has said why

  // Sizes below 1 are raised to 1, so a zero or negative field still gives a rectangle of at least
  // one pixel each way.
  int w = std::max(width, 1), h = std::max(height, 1);
  if (texture->width() < w || texture->height() < h) {
    eng::Log::Info("PNG picture ", file, " is ", texture->width(), "x", texture->height(), ", smaller than the ", w,
                   "x", h, " asked for: shown at its own size");
    // Each side is limited separately: an 800x2000 picture asked for at 1024x1024 gives 800x1024.
    w = std::min(w, texture->width());
    h = std::min(h, texture->height());
  }
  auto sprite = std::make_shared<eng::Sprite>();
  sprite->name = name;
  sprite->texture = texture;
  sprite->x = 0;
  // For a picture 1100 high and h = 1024, y is 76, which skips the top 76 rows and ends the
  // rectangle at the bottom edge.
  sprite->y = texture->height() - h;  // rectangles here count from the top; the picture's from its bottom
  sprite->w = w;
  sprite->h = h;
  sprite->pivot = {0.5f, 0.5f};
  sprite->pixelsPerUnit = 100;  // one world unit per 100 pixels before the loader's scale
  return sprite;
}

namespace {

std::string PictureName(const PngPictureFields& f, const eng::SpriteRef& shown) {
  if (!f.nameObject.empty()) return f.nameObject;
  return shown ? shown->name : std::string();
}

}  // namespace

// A renderer set in the scene wins over the one on this object. With neither, the method returns
// before the scale is touched.
void SpriteToSpriteRendererPngLoader::Awake() {
  eng::SpriteRenderer* renderer = spriteRendered.Get();
  if (!renderer) renderer = GetComponent<eng::SpriteRenderer>();
  if (!renderer) {
    eng::Log::Warn("PNG loader on \"", name(), "\" has no sprite renderer to fill");
    return;
  }
  // The name found is written back to the field, so it stays known after the placeholder sprite is
  // gone.
  nameObject = PictureName(*this, renderer->sprite);
  // A failed load returns null, which also removes the placeholder; the scale below is set
  // regardless.
  renderer->sprite = LoadPngPicture(nameObject, width, height);
  transform().SetLocalScale({scale, scale, 1});
}

// Follows the same steps as the sprite renderer's loader, with an interface image as the target.
// At the default fields a full picture is 1024 / 100 = 10.24 units wide, and the 1.65 scale
// applies on top of the sprite's own size.
void ImageLoadFromPng::Awake() {
  eng::Image* image = spriteRendered.Get();
  if (!image) image = GetComponent<eng::Image>();
  if (!image) {
    eng::Log::Warn("PNG loader on \"", name(), "\" has no image to fill");
    return;
  }
  nameObject = PictureName(*this, image->sprite);
  image->sprite = LoadPngPicture(nameObject, width, height);
  transform().SetLocalScale({scale, scale, 1});
}

}  // namespace game
