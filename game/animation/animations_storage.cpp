#include "game/animation/animations_storage.h"

#include <algorithm>

#include "engine/base/log.h"
#include "engine/scene/engine.h"
#include "game/animation/animation_parser.h"

namespace game {

bool AnimationsStorage::IsLoaded(std::string_view name) {
  // A clip is read once per process; the list stays short (one entry per clip kind).
  return std::find(_loadedAnimations.begin(), _loadedAnimations.end(), name) != _loadedAnimations.end();
}

std::shared_ptr<const MovieClipData> AnimationsStorage::FindMovieClip(std::string_view name) {
  auto it = _movieClips.find(std::string(name));
  return it == _movieClips.end() ? nullptr : it->second;
}

bool AnimationsStorage::InitAnimations(std::string_view nameAsset) {
  if (IsLoaded(nameAsset)) return _movieClips.count(std::string(nameAsset)) != 0;
  std::string path = std::string(kClipFolder) + std::string(nameAsset);
  eng::Engine* engine = eng::Engine::TryGet();
  std::optional<std::string> text = engine ? engine->resources().LoadText(path) : std::nullopt;
  if (!text) {
    // Remembered as read all the same: a missing file is not looked for again by every actor.
    _loadedAnimations.emplace_back(nameAsset);
    eng::Log::Error("movie clip \"", nameAsset, "\": the clip file ", path, " is missing");
    return false;
  }
  // The text goes out of scope right after parsing: only the parsed form stays.
  return InitAnimationFromString(*text, nameAsset);
}

bool AnimationsStorage::InitAnimation(std::string_view assetName, std::string_view text) {
  if (IsLoaded(assetName)) return _movieClips.count(std::string(assetName)) != 0;
  return InitAnimationFromString(text, assetName);
}

bool AnimationsStorage::InitAnimationFromString(std::string_view animationString, std::string_view nameMovieClip) {
  _loadedAnimations.emplace_back(nameMovieClip);
  try {
    auto clip = std::make_shared<const MovieClipData>(ParseMovieClipText(animationString, nameMovieClip));
    _movieClips[std::string(nameMovieClip)] = std::move(clip);
    return true;
  } catch (const AnimationDataError& e) {
    eng::Log::Error(e.what());
    return false;
  }
}

void AnimationsStorage::ClearAnimations() {
  _movieClips.clear();
  _loadedAnimations.clear();
  if (eng::Engine* engine = eng::Engine::TryGet()) engine->resources().UnloadUnused();
}

void AnimationsStorage::Reset() {
  _movieClips.clear();
  _loadedAnimations.clear();
  groupedSprites.clear();
  lastGroupName.clear();
  lastGroup = nullptr;
  hasLastGroup_ = false;
  groupLookups_ = 0;
}

}  // namespace game
