#pragma once
// The game's cloud merge on texts: a store and a save dictionary holding the local text's
// entries take the cloud text as a synchronisation would (progress never goes down; the three
// settings come from the cloud unless the local ones are to be kept), and the result is
// {"store": {key: value, ...}, "sent": "<the dictionary text written back>"}.
#include <string>

#include <nlohmann/json.hpp>

namespace tools {

nlohmann::ordered_json MergeCloudTexts(const std::string& localText, const std::string& cloudText, bool keepLocalSettings);

}  // namespace tools
