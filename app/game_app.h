#pragma once
// Runs the game as the command line asks: sets up the engine and its parts, loads the first
// scene, plays until asked to stop, and writes the reports and screenshots it was asked for.
#include <functional>

#include "app/command_line.h"

namespace app {

// Returns the process exit status.
int RunGame(const Options& options, const std::filesystem::path& argv0);

// Screenshots are the renderer's job; it installs this when it exists.
using ScreenshotFn = std::function<bool(const std::filesystem::path&)>;
void SetScreenshotFunction(ScreenshotFn fn);

}  // namespace app
