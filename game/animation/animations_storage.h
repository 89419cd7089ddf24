#pragma once
// The process-wide store of movie clips and of the high-resolution sprites their parts show.
// Each clip text is read and parsed once, the first time an actor asks for it; sprites come from
// the numbered sheets loaded at start-up, grouped by the text before the first underscore of
// their names ("lamp_3" is in group "lamp").
//
// A broken clip text never reaches the store: the error is logged with the clip's name and the
// place, the name is remembered as read (so it is not read again) and the actor that asked does
// not finish its set-up.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "game/animation/animation_data.h"

namespace eng {
struct Sprite;
}

namespace game {

class AnimationsStorage {
 public:
  using SpriteRef = std::shared_ptr<const eng::Sprite>;
  using ClipMap = std::unordered_map<std::string, std::shared_ptr<const MovieClipData>>;
  using SpriteGroup = std::unordered_map<std::string, SpriteRef>;

  // Makes sure the clip is in the store, reading "movieClips/<name>" the first time. True when
  // the clip is there to play; false when it is missing or broken (logged once, when read).
  static bool InitAnimations(std::string_view nameAsset);
  // The same for a clip text that is already loaded, under its resource name.
  static bool InitAnimation(std::string_view assetName, std::string_view text);
  // Parses one clip's text into the store under `nameMovieClip`. Nothing of a broken text is kept.
  static bool InitAnimationFromString(std::string_view animationString, std::string_view nameMovieClip);

  static const ClipMap& getMovieClips() { return _movieClips; }
  // The clip, or null when the store does not hold it.
  static std::shared_ptr<const MovieClipData> FindMovieClip(std::string_view name);
  static bool IsLoaded(std::string_view name);

  // Files the sprites of sheets "<nameAsset>-0", "-1", ... into their groups, stopping at the
  // first sheet that is missing or empty (at most ten). Returns how many sheets were read.
  static int InitSpritesArray(std::string_view nameAsset);
  // The group of a sprite name: the text before its first underscore; nothing without one.
  static std::optional<std::string_view> GetNameGroupSprite(std::string_view n);
  // Sprite `name` of group `nameGroup`, or null (logged) when the store has no such sprite.
  // Runs of lookups from one group look the group up once.
  static SpriteRef FindInSprites(std::string_view name, std::string_view nameGroup);
  // Files one sprite as the sheets do (used by the sheet loader and by tests).
  static bool AddSprite(SpriteRef sprite);

  // Forgets every clip (sprites stay) and lets the resources drop what nothing holds.
  static void ClearAnimations();
  // Back to an empty store, sprites and cache included: a fresh process, for tests.
  static void Reset();
  // How many times a group was looked up in `groupedSprites` (the cache missed).
  static long groupLookups() { return groupLookups_; }

  static constexpr int kMaxSheets = 10;
  static constexpr std::string_view kClipFolder = "movieClips/";

  inline static ClipMap _movieClips;
  inline static std::vector<std::string> _loadedAnimations;
  inline static std::unordered_map<std::string, SpriteGroup> groupedSprites;
  inline static std::string lastGroupName;
  inline static const SpriteGroup* lastGroup = nullptr;

 private:
  inline static bool hasLastGroup_ = false;
  inline static long groupLookups_ = 0;
};

}  // namespace game
