#include "game/animation/background_of_level_controller.h"

#include <memory>

#include "engine/base/log.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "engine/scene/engine.h"
#include "engine/scene/reflection.h"
#include "game/core/game_manager.h"
#include "game/core/init_game.h"
#include "game/ui/menu_back_picture.h"

namespace game {

TC_REGISTER_COMPONENT(BackgroundOfLevelController) {
  t.Field("inited", &BackgroundOfLevelController::inited)
      .Field("pathToPicBack", &BackgroundOfLevelController::pathToPicBack)
      .Field("scaleT", &BackgroundOfLevelController::scaleT)
      .Field("widthT", &BackgroundOfLevelController::widthT)
      .Method("InitBack", &BackgroundOfLevelController::InitBack);
}

namespace {

// The sidecar the content build wrote beside the picture, or null.
std::shared_ptr<const nlohmann::json> Sidecar(const std::string& name) {
  auto& resources = eng::Engine::Get().resources();
  std::string side = "backs/" + name + ".json";
  if (!resources.Exists(side)) return nullptr;
  std::string error;
  auto doc = resources.LoadJson(side, &error);
  if (!doc) eng::Log::Warn(error);
  return doc;
}

// Pixels per world unit that make the picture, at the object's scale, as wide as the world
// size its sidecar gives (100 when there is none).
float PixelsPerUnit(const std::shared_ptr<const nlohmann::json>& side, const eng::Texture& texture, float scale) {
  double world = side ? side->value("worldWidth", 0.0) : 0.0;
  if (!(world > 0)) return 100;
  return static_cast<float>(texture.width() * scale / world);
}

}  // namespace

bool BackgroundOfLevelController::IsDayPicture() const {
  const std::string& n = gameObject().name();
  return n.size() >= 4 && n.compare(n.size() - 4, 4, "_day") == 0;
}

void BackgroundOfLevelController::InitBack() {
  if (inited) return;
  const std::string& name = gameObject().name();
  const bool low = GameManager::instance && GameManager::instance->isLowDevice;
  pathToPicBack = std::string(low ? "backsLow/" : "backs/") + name + ".png";
  scaleT = low ? kLowScale : kScale;
  widthT = low ? kLowWidth : kWidth;
  eng::Log::Info("Back path: ", pathToPicBack);
  transform().SetLocalScale({scaleT, scaleT, 1});

  const bool day = IsDayPicture();
  InitGame* root = InitGame::Instance.Get();
  std::string* rememberedName = root ? (day ? &root->loadedBackOfLevelDayName : &root->loadedBackOfLevelName) : nullptr;
  std::shared_ptr<eng::Texture>* rememberedTexture =
      root ? (day ? &root->loadedTextureBackOfLevelDay : &root->loadedTextureBackOfLevel) : nullptr;

  if (rememberedName && *rememberedName == name && *rememberedTexture) {
    textureTemp = *rememberedTexture;
  } else {
    // A level shows a sky and a landscape in each layer, more than the two remembered pictures;
    // the cache keeps the others while a level holds them, so the next level of the room reuses
    // all of them instead of decoding them again.
    textureTemp = eng::Texture::Shared(eng::Engine::Get().resources(), pathToPicBack, low);
    if (rememberedTexture) *rememberedTexture = textureTemp;
  }
  if (rememberedName) *rememberedName = name;
  inited = true;

  auto* renderer = GetComponent<eng::SpriteRenderer>();
  if (!renderer) {
    eng::Log::Warn("background \"", name, "\" has no sprite renderer to show its picture on");
    return;
  }
  if (!textureTemp) return;  // the loader has said why
  auto sprite = std::make_shared<eng::Sprite>();
  sprite->name = name;
  sprite->texture = textureTemp;
  sprite->w = textureTemp->width();
  sprite->h = textureTemp->height();
  sprite->pivot = {0.5f, 0.5f};
  auto side = Sidecar(name);
  sprite->pixelsPerUnit = PixelsPerUnit(side, *textureTemp, scaleT);
  if (side) {
    sprite->opaque = BackOpaquePart(*side, textureTemp->width(), textureTemp->height());
    sprite->pieces = BackPieces(*side, textureTemp->width(), textureTemp->height());
  }
  renderer->sprite = std::move(sprite);
}

}  // namespace game
