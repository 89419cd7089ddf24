#pragma once
// The attract demo: the stored solutions of the first levels of room 1 played one after another,
// headless, each in a game of its own (so that each plays exactly as it was found), with a
// screenshot of every win panel once its skulls are shown.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tools/level/level_run.h"

namespace tools::level {

struct DemoOptions {
  std::filesystem::path content;
  std::filesystem::path out;             // screenshots go here as <scene>.png
  std::vector<std::string> levels;       // in order
  double panelSeconds = 7;               // how long the win panel shows its reveal before the picture
  std::function<void(const std::string&)> say;  // one line per level
};

struct DemoLevel {
  std::string scene;
  Outcome outcome;
  std::filesystem::path screenshot;  // empty when none was taken
  std::string problem;               // why the level was not shown winning
};

std::vector<DemoLevel> PlayAttractDemo(const DemoOptions& options);

// "1-1" ... "1-10".
std::vector<std::string> DemoLevels();

}  // namespace tools::level
