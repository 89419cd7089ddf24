#pragma once
// The game binary's command line.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct TimedFile {
  double time = 0;  // seconds of game time
  std::filesystem::path file;
};

struct Options {
  std::filesystem::path dataDir;     // default: $XDG_DATA_HOME/tumbo-critters
  std::filesystem::path contentDir;  // default: ../share/tumbo-critters beside the binary
  std::string scene;
  std::filesystem::path sceneFile;
  std::filesystem::path inputFile;
  std::optional<long> frames;
  std::optional<double> seconds;
  std::vector<TimedFile> screenshots;
  std::vector<TimedFile> reportsAt;
  std::filesystem::path report;
  std::string profile = "desktop";
  uint64_t seed = 1;
  bool headless = false;
  bool lowDevice = false;
  std::string lang;
  int windowWidth = 1280;
  int windowHeight = 720;
  bool fullscreen = false;
  std::string audio = "auto";  // auto | null | openal
  bool help = false;
};

struct ParseResult {
  std::optional<Options> options;
  std::string error;  // set when options is empty
};

ParseResult ParseCommandLine(const std::vector<std::string>& args);
std::string HelpText();

// The defaults that depend on where the binary is and on the environment.
std::filesystem::path DefaultDataDir();
std::filesystem::path DefaultContentDir(const std::filesystem::path& argv0);

}  // namespace app
