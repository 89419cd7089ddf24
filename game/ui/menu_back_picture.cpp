#include "game/ui/menu_back_picture.h"

#include <memory>

#include "engine/base/log.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "engine/scene/engine.h"
#include "engine/scene/reflection.h"
#include "game/core/game_manager.h"

namespace game {

TC_REGISTER_COMPONENT(MenuBackPicture) { t.Field("nameObject", &MenuBackPicture::nameObject); }

eng::SpriteRef LoadBackSprite(const std::string& name) {
  eng::Engine* engine = eng::Engine::TryGet();
  if (!engine || name.empty()) return nullptr;
  auto& resources = engine->resources();
  bool low = GameManager::inited && GameManager::Instance().isLowDevice;
  std::string folder = low ? "backsLow/" : "backs/";
  std::string file = folder + name + ".png";
  if (low && !resources.Exists(file)) file = "backs/" + name + ".png";
  if (!resources.Exists(file)) {
    eng::Log::Warn("menu picture ", name, ": ", file, " is not in the content");
    return nullptr;
  }
  auto texture = eng::Texture::Shared(resources, file, low);
  if (!texture) return nullptr;

  // The world size comes from the sidecar; without one the picture covers the standard view.
  float worldWidth = 0;
  if (auto side = resources.LoadJson("backs/" + name + ".json")) worldWidth = side->value("worldWidth", 0.0f);
  if (worldWidth <= 0) worldWidth = 22.0f;

  auto sprite = std::make_shared<eng::Sprite>();
  sprite->name = name;
  sprite->texture = texture;
  sprite->w = texture->width();
  sprite->h = texture->height();
  sprite->pivot = {0.5f, 0.5f};
  sprite->pixelsPerUnit = static_cast<float>(texture->width()) / worldWidth;
  return sprite;
}

void MenuBackPicture::Awake() {
  auto* renderer = GetComponent<eng::SpriteRenderer>();
  if (!renderer) {
    eng::Log::Warn("menu picture \"", name(), "\" has no sprite renderer to show it");
    return;
  }
  renderer->sprite = LoadBackSprite(nameObject.empty() ? name() : nameObject);
}

}  // namespace game
