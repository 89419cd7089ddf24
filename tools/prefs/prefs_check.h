#pragma once
// The check a player's store must pass however the game last ended (a kill at any moment
// included): SQLite finds the file whole, nothing was moved aside, the game can write it, the
// save dictionary's text holds every synchronised value the store holds, and no level,
// eliminator or room state (nor a once-only flag) is lower than an earlier look at it.
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tools {

// Every fault found, one line each; empty when the store is whole. `notBelow` is a JSON object
// of keys and values as `prefs dump` prints them (null: no earlier look).
std::vector<std::string> CheckStore(const std::filesystem::path& dataDir, const nlohmann::json& notBelow);

}  // namespace tools
