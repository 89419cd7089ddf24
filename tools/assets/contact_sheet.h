#pragma once
// A review picture of the built content: every clip posed on frame 0 of "first" (static clips as
// their picture), each with its name, on the game's night blue.
#include <filesystem>
#include <string>

namespace tools {

// Reads the HD sheets and movieClips/ of a built content folder. Returns the number of clips
// drawn, or -1 with `error` set.
int WriteContactSheet(const std::filesystem::path& contentDir, const std::filesystem::path& outPng,
                      std::string* error = nullptr);

}  // namespace tools
