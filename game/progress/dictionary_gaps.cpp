#include "game/progress/dictionary_gaps.h"

#include "game/core/constants.h"
#include "game/core/utils.h"
#include "game/progress/cloud_keys.h"

namespace game {

namespace {
// What every first start stores outside the dictionary: every machine has it, nothing to carry.
bool IsFirstStartValue(std::string_view key, int32_t value) {
  return value == static_cast<int32_t>(LevelState::OPENED) && (key == Utils::RoomKey(1) || key == Utils::LevelKey(1, 1));
}
}  // namespace

std::vector<DictionaryGap> FindDictionaryGaps(
    const std::map<std::string, eng::PreferencesStore::Value, std::less<>>& stored, const SaveDictionary& dictionary) {
  std::vector<DictionaryGap> gaps;
  for (const auto& [key, value] : stored) {
    auto range = SyncedKeyRange(key);
    const int32_t* v = std::get_if<int32_t>(&value);
    if (!range || !v || !range->Contains(*v)) continue;
    std::optional<int32_t> held = dictionary.Get(key);
    // A closed level or room the selectors wrote down is what a missing key means already.
    if (!held && (IsFirstStartValue(key, *v) || (*v == 0 && !IsCloudSettingKey(key)))) continue;
    if (held && (IsCloudSettingKey(key) ? *held == *v : *held >= *v)) continue;
    gaps.push_back({key, held, *v});
  }
  return gaps;
}

}  // namespace game
