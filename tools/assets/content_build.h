#pragma once
// `tumbo-tools assets build`: every content source into what the game loads.
//   art/**.svg      -> atlasHD-<n>.png/.json, atlasSD-<n>.png/.json, backs/, backsLow/
//   anim/<clip>.json -> movieClips/<clip>
//   sfx/<name>.json  -> sounds/<name>.wav        music/<name>.json -> music/<name>.ogg
//   scenes, templates, tables, localization, solutions, top-level *.json: copied as they are
// Steps whose inputs have not changed since the last build (by content hash, recorded in
// <out>/.manifest.json) are skipped; rendered sprites are cached under <out>/.cache.
#include <filesystem>
#include <string>
#include <vector>

namespace tools {

struct BuildOptions {
  std::filesystem::path source;
  std::filesystem::path out;
  unsigned threads = 0;  // 0 = the machine's cores (or TC_BUILD_THREADS)
  bool quiet = false;
};

struct BuildSummary {
  int rebuilt = 0;       // steps that ran
  int upToDate = 0;      // steps skipped
  int copied = 0;        // data files copied
  std::vector<std::string> removed;
  std::vector<std::string> errors;
  std::vector<std::string> warnings;
  bool ok() const { return errors.empty(); }
};

BuildSummary BuildContent(const BuildOptions& options);

}  // namespace tools
