// tumbo-tools synth render|stats: render one sound or music source, and look at levels.
#include <cstdio>
#include <filesystem>

#include "tools/synth/music.h"
#include "tools/synth/sfx.h"
#include "tools/tool_registry.h"

namespace fs = std::filesystem;

namespace {


// Label and channel text are padded so that rows from several files line up; a label longer than
// 28 characters is printed whole and shifts its row.
void PrintStats(const std::string& label, const tools::synth::AudioBuffer& a) {
  auto st = tools::synth::Analyse(a);
  std::printf("%-28s %6.2f s  %s  peak %6.2f dBFS  rms %6.1f dBFS  clipped %zu  seam jump %.2f bend %.2f\n",
              label.c_str(), a.seconds(), a.channels == 2 ? "stereo" : "mono  ", st.peakDb, st.rmsDb, st.clipped,
              st.seamJump, st.seamBend);
}

}  // namespace

// Exits with 2 for a wrong argument count, 1 when loading, rendering or writing fails, and 0
// otherwise.
TC_TOOL_COMMAND("synth", "render", "SOURCE.json OUT.wav|OUT.ogg  render one sound or music source") {
  if (args.size() != 2) {
    std::fputs("usage: tumbo-tools synth render SOURCE.json OUT.wav|OUT.ogg\n", stderr);
    return 2;
  }
  nlohmann::json src;
  std::vector<fs::path> inputs;
  std::vector<std::string> errors;
  tools::synth::AudioBuffer audio;
  fs::path in = args[0], out = args[1];
  bool ok = tools::synth::LoadSource(in, src, inputs, errors);
  if (ok) {
    // The choice is made on the merged source, so fields that come from an extended file count
    // too.
    ok = tools::synth::IsMusicSource(src) ? tools::synth::RenderMusic(src, in.filename().string(), audio, errors)
                           : tools::synth::RenderSfx(src, in.filename().string(), audio, errors);
  }
  std::string error;
  if (ok) {
    // The match is exact: "a.ogg" is encoded as Ogg, while "a.OGG" or a name without an extension
    // gets WAV data.
    ok = out.extension() == ".ogg" ? tools::synth::WriteOgg(audio, out, tools::synth::MusicQuality(src), 1, &error)
                                   : tools::synth::WriteWav(audio, out, &error);
    if (!ok) errors.push_back(error);
  }
  // Runs on success as well, so any message gathered along the way is still shown.
  for (const auto& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
  if (!ok) return 1;
  // Measures the buffer in memory, not the written file; use stats on an Ogg file to see levels
  // after encoding.
  PrintStats(out.filename().string(), audio);
  return 0;
}

TC_TOOL_COMMAND("synth", "stats", "FILE...  length, peak, loudness and loop seam of audio files") {
  if (args.empty()) {
    std::fputs("usage: tumbo-tools synth stats FILE...\n", stderr);
    return 2;
  }
  int status = 0;
  for (const auto& path : args) {
    tools::synth::AudioBuffer a;
    std::string error;
    // An unreadable file sets the exit status to 1, but the files after it are still measured.
    if (!tools::synth::ReadAudio(path, a, &error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      status = 1;
      continue;
    }
    PrintStats(fs::path(path).filename().string(), a);
  }
  return status;
}
