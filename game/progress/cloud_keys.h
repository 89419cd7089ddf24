#pragma once
// The keys that travel between machines in the save dictionary, and the values each may hold.
// Cloud texts come from outside the game, so every piece of one is checked against this before
// it may touch the store.
#include <optional>
#include <string_view>

namespace game {

struct ValueRange {
  int min;
  int max;
  bool Contains(long long v) const { return v >= min && v <= max; }
};

// The range of a synchronised key, or nothing when the game does not synchronise the key:
// level states "c" R "-" L (room 1–999, level 1–20) and eliminator states "e" N (1–999) hold
// 0–5, room states "room_" N hold 0–2, the three settings and the two flags (shared, rating
// shown) hold 0–1. Numbers are plain decimals without leading zeros.
std::optional<ValueRange> SyncedKeyRange(std::string_view key);

// The three settings that a merge takes from the cloud as they are (rather than the higher value).
bool IsCloudSettingKey(std::string_view key);

}  // namespace game
