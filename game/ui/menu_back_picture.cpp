/*
 * Builds a backdrop sprite from a picture and the JSON sidecar beside it. LoadBackSprite picks the
 * file, reads the sidecar and asks BackOpaquePart and BackPieces for the parts that fit the loaded
 * texture's size; MenuBackPicture puts the result on its renderer in Awake. A missing or unfitting
 * entry leaves the opaque part or the pieces empty, and the picture is still built.
 */
#include "game/ui/menu_back_picture.h"

#include <algorithm>
#include <memory>

#include "engine/base/log.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "engine/scene/engine.h"
#include "engine/scene/reflection.h"
#include "game/core/game_manager.h"

namespace game {

TC_REGISTER_COMPONENT(MenuBackPicture) { t.Field("nameObject", &MenuBackPicture::nameObject); }

// The size decides which key is read: a texture matching width and height uses "opaque", one
// matching lowWidth and lowHeight uses "lowOpaque", and another size gives an empty part.
eng::SpriteOpaque BackOpaquePart(const nlohmann::json& side, int width, int height) {
  const char* key = nullptr;
  if (side.value("width", 0) == width && side.value("height", 0) == height) key = "opaque";
  else if (side.value("lowWidth", 0) == width && side.value("lowHeight", 0) == height) key = "lowOpaque";
  if (!key || !side.contains(key)) return {};
  const auto& r = side[key];
  if (!r.is_array() || r.size() != 4 || !std::all_of(r.begin(), r.end(), [](const auto& v) { return v.is_number_integer(); }))
    return {};
  eng::SpriteOpaque o{r[0].get<int>(), r[1].get<int>(), r[2].get<int>(), r[3].get<int>()};
  // A rectangle may touch the edge but not cross it: in a picture 100 wide, x 60 with w 40 passes
  // and w 41 is refused.
  if (o.x < 0 || o.y < 0 || o.w <= 0 || o.h <= 0 || o.x + o.w > width || o.y + o.h > height) return {};
  return o;
}

std::vector<eng::SpritePiece> BackPieces(const nlohmann::json& side, int width, int height) {
  const char* key = nullptr;
  if (side.value("width", 0) == width && side.value("height", 0) == height) key = "pieces";
  else if (side.value("lowWidth", 0) == width && side.value("lowHeight", 0) == height) key = "lowPieces";
  if (!key || !side.contains(key) || !side[key].is_array()) return {};
  std::vector<eng::SpritePiece> out;
  for (const auto& p : side[key]) {
    // One bad piece drops the whole list, since drawing only the rest would leave a hole in the
    // picture.
    if (!p.is_array() || p.size() != 5 ||
        !std::all_of(p.begin(), p.end(), [](const auto& v) { return v.is_number_integer(); }))
      return {};
    eng::SpritePiece piece{p[0].get<int>(), p[1].get<int>(), p[2].get<int>(), p[3].get<int>(), p[4].get<int>() == 1};
    if (piece.x < 0 || piece.y < 0 || piece.w <= 0 || piece.h <= 0 || piece.x + piece.w > width ||
        piece.y + piece.h > height)
      return {};
    out.push_back(piece);
  }
  return out;
}

eng::SpriteRef LoadBackSprite(const std::string& name) {
  eng::Engine* engine = eng::Engine::TryGet();
  if (!engine || name.empty()) return nullptr;
  auto& resources = engine->resources();
  bool low = GameManager::inited && GameManager::Instance().isLowDevice;
  std::string folder = low ? "backsLow/" : "backs/";
  std::string file = folder + name + ".png";
  // Low devices fall back to the full picture when no low one is in the content.
  if (low && !resources.Exists(file)) file = "backs/" + name + ".png";
  if (!resources.Exists(file)) {
    eng::Log::Warn("menu picture ", name, ": ", file, " is not in the content");
    return nullptr;
  }
  auto texture = eng::Texture::Shared(resources, file, low);
  if (!texture) return nullptr;

  // The world size comes from the sidecar; without one the picture covers the standard view.
  float worldWidth = 0;
  // The sidecar is read from "backs/" for both sizes, as it holds the low entries too.
  auto side = resources.LoadJson("backs/" + name + ".json");
  if (side) worldWidth = side->value("worldWidth", 0.0f);
  if (worldWidth <= 0) worldWidth = 22.0f;

  auto sprite = std::make_shared<eng::Sprite>();
  if (side) {
    sprite->opaque = BackOpaquePart(*side, texture->width(), texture->height());
    sprite->pieces = BackPieces(*side, texture->width(), texture->height());
  }
  sprite->name = name;
  sprite->texture = texture;
  sprite->w = texture->width();
  sprite->h = texture->height();
  sprite->pivot = {0.5f, 0.5f};
  // The picture keeps its world width at either size: with 22 units, 2200 pixels give 100 per unit
  // and 1100 give 50.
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
