#pragma once
// Reading and changing a player's store from the command line, with the same rules the game
// keeps: values stay within their key's range, and a synchronised key is written to the store
// and to the save dictionary's text together.
#include <optional>
#include <string>

#include "engine/storage/preferences_store.h"
#include "game/progress/cloud_keys.h"

namespace tools {

// The range an integer key may hold, or nothing for keys the game gives no range
// (totals, best times, the levels' own achievement keys).
std::optional<game::ValueRange> StoredKeyRange(const std::string& key);
// Whether the key holds text rather than an integer.
bool IsTextKey(const std::string& key);

// Sets an integer or (with `asText`) a text value. False, with `error`, when the value is
// refused; nothing is changed then.
bool SetStoredValue(eng::PreferencesStore& store, const std::string& key, const std::string& value, bool asText,
                    std::string* error);

}  // namespace tools
