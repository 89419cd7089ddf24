// The high-resolution sprites of the clip store: loading the numbered sheets and the grouped,
// cached lookup that sprite parts use when they swap in their high-resolution picture.
#include <string>

#include "engine/base/log.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_sheet.h"
#include "engine/scene/engine.h"
#include "game/animation/animations_storage.h"

namespace game {

std::optional<std::string_view> AnimationsStorage::GetNameGroupSprite(std::string_view n) {
  size_t at = n.find('_');
  if (at == std::string_view::npos) return std::nullopt;
  return n.substr(0, at);
}

bool AnimationsStorage::AddSprite(SpriteRef sprite) {
  if (!sprite) return false;
  std::optional<std::string_view> group = GetNameGroupSprite(sprite->name);
  if (!group) {
    eng::Log::Error("sprite \"", sprite->name, "\" has no underscore in its name, so it belongs to no clip; skipped");
    return false;
  }
  auto [it, isNew] = groupedSprites.try_emplace(std::string(*group));
  // The remembered answer for this group was "no such group": it is one now.
  if (isNew && hasLastGroup_ && lastGroupName == *group) hasLastGroup_ = false;
  // A later sheet's sprite of the same name replaces the earlier one.
  it->second[sprite->name] = std::move(sprite);
  return true;
}

int AnimationsStorage::InitSpritesArray(std::string_view nameAsset) {
  eng::Engine* engine = eng::Engine::TryGet();
  if (!engine) return 0;
  // New groups may have arrived: the remembered one may no longer be the right answer.
  lastGroupName.clear();
  lastGroup = nullptr;
  hasLastGroup_ = false;
  int read = 0;
  for (int n = 0; n < kMaxSheets; ++n) {
    std::string sheet = std::string(nameAsset) + "-" + std::to_string(n);
    if (!engine->resources().Exists(sheet + ".json")) break;
    auto sprites = eng::SpriteSheet::Load(engine->resources(), sheet);
    if (!sprites || sprites->empty()) break;
    for (const SpriteRef& sprite : *sprites) AddSprite(sprite);
    ++read;
  }
  return read;
}

AnimationsStorage::SpriteRef AnimationsStorage::FindInSprites(std::string_view name, std::string_view nameGroup) {
  if (!hasLastGroup_ || nameGroup != lastGroupName) {
    ++groupLookups_;
    auto it = groupedSprites.find(std::string(nameGroup));
    lastGroupName.assign(nameGroup);
    lastGroup = it == groupedSprites.end() ? nullptr : &it->second;
    hasLastGroup_ = true;
  }
  if (!lastGroup) {
    eng::Log::Error("sprite group \"", nameGroup, "\" is not among the high-resolution sprites (looking for \"", name,
                    "\")");
    return nullptr;
  }
  auto sprite = lastGroup->find(std::string(name));
  if (sprite == lastGroup->end()) {
    eng::Log::Error("sprite \"", name, "\" is not among the high-resolution sprites of group \"", nameGroup, "\"");
    return nullptr;
  }
  return sprite->second;
}

}  // namespace game
