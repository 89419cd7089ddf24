/*
 * Decides whether a value may be stored under a key, and stores it. The key first settles between
 * text and integer, and the caller's choice must agree. Integers are then held to the key's range,
 * where it has one; dictionary text is parsed and stored again in encoded form. A synchronised
 * integer also goes into the dictionary text, so the two copies agree. The store is changed in
 * place, and saving it is left to the caller.
 */
#include "tools/prefs/prefs_edit.h"

#include <vector>
#include <climits>
#include <string_view>
#include <utility>

#include "game/core/constants.h"
#include "game/progress/cloud_merge.h"
#include "game/progress/save_dictionary.h"
#include "game/services/achievements_rules.h"

namespace tools {

using game::Constants;
using game::ValueRange;

namespace {

// A string shorter than the prefix compares unequal, so no length check is needed.
bool StartsWith(const std::string& s, std::string_view prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

constexpr ValueRange kSwitch{0, 1};
// For totals and times: no upper limit beyond the int itself, but never negative.
constexpr ValueRange kCount{0, INT_MAX};

}  // namespace

bool IsTextKey(const std::string& key) { return key == Constants::ICLOUD_SAVES_KEY || key == Constants::DEVICE_ID_KEY; }

// Looks from the specific to the general: the synchronised keys' own ranges win, then exact names
// in the table, then prefixes. A new key that matches none of these accepts every 32-bit number
// until it is given a range here.
std::optional<ValueRange> StoredKeyRange(const std::string& key) {
  if (auto synced = game::SyncedKeyRange(key)) return synced;
  // Built on the first call that gets this far and kept for later ones.
  static const std::vector<std::pair<std::string, ValueRange>> known = {
      {std::string(Constants::CURRENT_ROOM_KEY), {1, 999}},
      {std::string(Constants::CURRENT_LEVEL_KEY), {1, Constants::LEVELS_IN_ROOM}},
      {std::string(Constants::CURRENT_LEVEL_ELIMINATOR_KEY), {1, Constants::ELIMINATOR_LEVELS}},
      {std::string(Constants::CAN_SEND_ICLOUD_KEY), {-1, 1}},
      {std::string(Constants::SPECIAL_ICLOUD_KEY), kSwitch},
      {std::string(Constants::WAS_SYNCED_ONCE_KEY), kSwitch},
      {std::string(Constants::WAS_TRIED_TO_LOGIN_IN_SOCIAL_KEY), kSwitch},
      {std::string(Constants::SHOULD_TO_LOGIN_IN_SOCIAL_KEY), kSwitch},
      {std::string(Constants::GAME_WAS_STARTED_SECOND_TIME_KEY), kSwitch},
      {std::string(Constants::LEVEL_PASSED_WHEN_GAME_WAS_STARTED_SECOND_TIME_KEY), kSwitch},
      {std::string(Constants::OPENED_ELIMINATOR_LEVELS_KEY), kSwitch},
      {std::string(Constants::GAME_WAS_SHARED_LOCAL_KEY), kSwitch},
      {std::string(Constants::RATING_WAS_SHOWED_LOCAL_KEY), kSwitch},
      {std::string(Constants::SHOULD_SHOW_RATING_KEY), kSwitch},
      {std::string(Constants::ADS_FLAG_1), kSwitch},
      {std::string(Constants::ADS_FLAG_2), kSwitch},
      {std::string(Constants::TOTAL_MONSTERS_KILLED_KEY), kCount},
      {std::string(Constants::TOTAL_COLLECTED_ELIMINATOR_BOMBS_KEY), kCount},
      {std::string(Constants::TOTAL_BOMBS_SPENT_KEY), kCount},
      {std::string(Constants::START_COUNT_KEY), kCount},
      {std::string(Constants::TIMES_GAME_STARTED_KEY), kCount},
      {std::string(Constants::INITED_KEY) + std::to_string(Constants::DEBUG_VERSION), kSwitch},
  };
  for (const auto& [name, range] : known)
    if (key == name) return range;
  // These keys are a prefix plus a varying ending, so they cannot be listed by name.
  if (StartsWith(key, Constants::ACHIEVEMENT_PREFIX)) return kSwitch;
  if (StartsWith(key, Constants::PREFIX_LEVEL_TIME_KEY) || StartsWith(key, Constants::PREFIX_LEVEL_ELIMINATOR_TIME_KEY))
    return kCount;
  return std::nullopt;
}

bool SetStoredValue(eng::PreferencesStore& store, const std::string& key, const std::string& value, bool asText,
                    std::string* error) {
  auto fail = [&](std::string why) {
    if (error) *error = std::move(why);
    return false;
  };
  if (key.empty()) return fail("the key is empty");
  // A mismatch is refused both ways: an integer key with --text, and a text key without it. This
  // keeps a value from being stored under the wrong type.
  if (asText != IsTextKey(key))
    return fail(asText ? key + " holds an integer, not text" : key + " holds text: use --text");

  if (asText) {
    if (key == Constants::ICLOUD_SAVES_KEY) {
      // The dictionary text is read by every start and sent to the cloud: only well-formed
      // pieces of synchronised keys, in range.
      std::vector<game::SaveDictionaryProblem> problems;
      game::SaveDictionary kept = game::ReadCloudText(value, &problems);
      // One bad piece refuses the whole text, and only the first problem is named. Nothing has
      // been stored at this point.
      if (!problems.empty()) return fail("piece \"" + problems.front().piece + "\" refused: " + problems.front().reason);
      store.SetString(key, game::EncodeSaveDictionary(kept));
    } else {
      store.SetString(key, value);
    }
    return true;
  }

  auto number = game::ParseWholeNumber(value);
  if (!number) return fail("\"" + value + "\" is not a 32-bit whole number");
  // A key without a range skips this test. With a range of 0 to 1, the value 2 is refused and the
  // message names both limits.
  if (auto range = StoredKeyRange(key); range && !range->Contains(*number))
    return fail(key + " takes " + std::to_string(range->min) + " to " + std::to_string(range->max) + ", not " + value);
  // All refusals lie above this line, which is what leaves the store untouched when false is
  // returned.
  store.SetInt(key, *number);
  // The dictionary is decoded, given this one value and encoded again, so its other entries are
  // carried over. Without this step CheckStore would report the key as a gap.
  if (game::SyncedKeyRange(key)) {
    game::SaveDictionary dict = game::DecodeSaveDictionary(store.GetString(Constants::ICLOUD_SAVES_KEY));
    dict.Set(key, *number);
    store.SetString(Constants::ICLOUD_SAVES_KEY, game::EncodeSaveDictionary(dict));
  }
  return true;
}

}  // namespace tools
