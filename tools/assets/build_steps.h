#pragma once
// The steps of the content build and what they share. Internal to tools/assets.
#include <atomic>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "tools/assets/art_sources.h"
#include "tools/assets/build_log.h"
#include "tools/assets/manifest.h"

namespace tools {

struct BuildContext {
  std::filesystem::path source, out;
  unsigned threads = 1;
  BuildManifest manifest;
  BuildLog log;
  std::atomic<int> rebuilt{0}, upToDate{0};

  BuildContext(std::filesystem::path src, std::filesystem::path dst)
      : source(std::move(src)), out(std::move(dst)), manifest(out) {}
};

// Work that can run on any thread; the more costly first.
struct BuildJob {
  double cost = 1;
  std::function<void()> run;
};

// Art: scans content/art and queues a render for every picture that changed.
struct ArtState {
  ArtScan scan;
  std::vector<std::string> hashes;      // per scan.files entry
  std::set<std::string> spriteNames;    // every sprite the art draws
};
void PrepareArt(BuildContext& ctx, ArtState& art, std::vector<BuildJob>& jobs);
// After the renders: packs the sheets again when any picture changed.
void BuildSheets(BuildContext& ctx, const ArtState& art);

// Sounds and music: queues a render for every source that changed.
void PrepareAudio(BuildContext& ctx, std::vector<BuildJob>& jobs);

// Clips: samples every animation source and checks it against the art.
void BuildClips(BuildContext& ctx, const ArtState& art);

// Films: plays each film's scene on the content built so far and encodes it with its sound
// track (needs the sheets, clips, sounds, music and data files in place).
void BuildFilms(BuildContext& ctx);

}  // namespace tools
