#pragma once
// Stored solutions: solutions/<scene>.json in the content, the autoplayer's best play of a level
//   {"scene": "1-3", "seed": 1, "won": true, "bombs": 1, "seconds": 5,
//    "shots": [{"t": 2.1, "target": [-4.1, -1.7]}]}
// Replaying its shots at their moments, with its seed, plays the same game again.
#include <filesystem>
#include <optional>
#include <string>

#include "tools/level/level_run.h"

namespace tools::level {

struct Solution {
  std::string scene;
  uint64_t seed = 1;
  Outcome outcome;  // won, bombs, seconds and the shots
};

// From the built content; nothing (with the reason) when it is missing or malformed.
std::optional<Solution> LoadSolution(const std::filesystem::path& content, const std::string& scene,
                                     std::string* error);
std::optional<Solution> ReadSolutionFile(const std::filesystem::path& file, std::string* error);
// Writes the file (making its folder); false with the reason when it cannot.
bool WriteSolutionFile(const std::filesystem::path& file, const Solution& solution, std::string* error);

// The scene name is a plain file name (a designer's typo must not write elsewhere).
bool IsPlainSceneName(const std::string& scene);

}  // namespace tools::level
