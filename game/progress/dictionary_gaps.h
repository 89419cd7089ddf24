#pragma once
// Where the save dictionary has fallen behind the store: a synchronised value the store holds
// that the dictionary lacks, holds lower (progress) or holds otherwise (a setting). The start-up
// repair puts these back; the soak and the store check treat any found on disk as a lost save.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/storage/preferences_store.h"
#include "game/progress/save_dictionary.h"

namespace game {

struct DictionaryGap {
  std::string key;
  std::optional<int32_t> held;  // what the dictionary holds, nothing when it lacks the key
  int32_t stored;
};

std::vector<DictionaryGap> FindDictionaryGaps(
    const std::map<std::string, eng::PreferencesStore::Value, std::less<>>& stored, const SaveDictionary& dictionary);

}  // namespace game
