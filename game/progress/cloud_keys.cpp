/*
 * Matches a key against the fixed names first and then against each prefix with its number, and
 * gives the range for its value, or nothing, on which ReadCloudText and FindDictionaryGaps leave
 * the key out.
 */
#include "game/progress/cloud_keys.h"

#include "game/core/constants.h"

namespace game {

namespace {

// A plain decimal from `lo` to `hi` with no sign and no leading zero.
bool IsNumber(std::string_view text, int lo, int hi) {
  // The length limit keeps v at 9999 or less, so it cannot overflow; "07", "+7" and an empty text
  // are all refused.
  if (text.empty() || text.size() > 4 || text[0] == '0') return false;
  int v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  return v >= lo && v <= hi;
}

constexpr int kMaxRooms = 999;
constexpr int kMaxEliminatorLevels = 999;
constexpr ValueRange kLevelState{0, 5};
constexpr ValueRange kRoomState{0, 2};
constexpr ValueRange kSwitch{0, 1};

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

}  // namespace

bool IsCloudSettingKey(std::string_view key) {
  return key == Constants::MUSIC_SETTING_KEY || key == Constants::SOUND_SETTING_KEY ||
         key == Constants::RED_BLOOD_STATE_KEY;
}

std::optional<ValueRange> SyncedKeyRange(std::string_view key) {
  if (IsCloudSettingKey(key) || key == Constants::GAME_WAS_SHARED_KEY || key == Constants::RATING_WAS_SHOWED_KEY)
    return kSwitch;
  if (StartsWith(key, Constants::PREFIX_ROOM_STATE_KEY)) {
    if (IsNumber(key.substr(Constants::PREFIX_ROOM_STATE_KEY.size()), 1, kMaxRooms)) return kRoomState;
    return std::nullopt;
  }
  if (StartsWith(key, Constants::PREFIX_LEVEL_ELIMINATOR_STATE_KEY)) {
    if (IsNumber(key.substr(Constants::PREFIX_LEVEL_ELIMINATOR_STATE_KEY.size()), 1, kMaxEliminatorLevels))
      return kLevelState;
    return std::nullopt;
  }
  if (StartsWith(key, Constants::PREFIX_LEVEL_STATE_KEY)) {
    // For "c3-12" the rest is "3-12", room 3 and level 12, so the level range is returned.
    // "c3-1-2" is split at the first dash and fails, since "1-2" is no number.
    std::string_view rest = key.substr(Constants::PREFIX_LEVEL_STATE_KEY.size());
    size_t dash = rest.find('-');
    if (dash == std::string_view::npos) return std::nullopt;
    if (IsNumber(rest.substr(0, dash), 1, kMaxRooms) && IsNumber(rest.substr(dash + 1), 1, Constants::LEVELS_IN_ROOM))
      return kLevelState;
  }
  return std::nullopt;
}

}  // namespace game
