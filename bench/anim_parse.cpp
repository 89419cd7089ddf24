// How fast clip texts parse: a large made-up clip (40 parts, many sequences, full and
// keep-placement parts, signs and exponents) and, when the content is built, every shipped clip.
// The target is at least 100 MB/s.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/rng.h"
#include "game/animation/animation_parser.h"

namespace {

// The classic locale keeps the decimal point a "." whatever the global locale is. The stream's
// default format gives six significant digits and switches to an exponent below 0.0001, as in
// 5e-05.
std::string Number(eng::Rng& rng, float lo, float hi) {
  std::ostringstream out;
  out.imbue(std::locale::classic());
  out << rng.Range(lo, hi);
  return out.str();
}

// One part, one sequence and two frames give "sequence0*2*1#0", six "$" values, then "*1#0". The
// seed is fixed and each number is drawn in its own statement, so every run parses the same text.
std::string MadeUpClip(int parts, int sequences, int frames) {
  eng::Rng rng(7);
  std::string text;
  for (int s = 0; s < sequences; ++s) {
    if (s) text += '@';
    text.append("sequence").append(std::to_string(s)).append("*").append(std::to_string(frames));
    for (int f = 0; f < frames; ++f) {
      text.append("*").append(std::to_string(parts));
      for (int p = 0; p < parts; ++p) {
        text.append("#").append(std::to_string(p));
        // The first frame writes all parts in full, so a bare part number has an earlier placement
        // to keep. With 40 parts, each later frame holds 30 full parts and 10 bare ones.
        if (f > 0 && p % 4 == 0) continue;  // a quarter of the parts keep their placement
        text.append("$").append(Number(rng, -3, 3));
        text.append("$").append(Number(rng, -3, 3));
        text.append("$").append(std::to_string(rng.RangeInt(-180, 180, eng::Upper::Inclusive)));
        text.append("$").append(Number(rng, 0, 1));
        text.append("$").append(Number(rng, 0.5f, 1.5f));
        text.append("$").append(Number(rng, 0.5f, 1.5f));
      }
    }
  }
  return text;
}

void BM_ParseMadeUpClip(benchmark::State& state) {
  // Built before the timed loop, so only parsing is measured: 12 x 30 x 40 = 14,400 part entries.
  const std::string text = MadeUpClip(40, 12, 30);
  for (auto _ : state) {
    game::MovieClipData clip = game::ParseMovieClipText(text, "bench");
    benchmark::DoNotOptimize(clip);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
  state.counters["text_kB"] = static_cast<double>(text.size()) / 1024.0;
}
BENCHMARK(BM_ParseMadeUpClip);

void BM_ParseShippedClips(benchmark::State& state) {
  std::vector<std::string> texts;
  size_t bytes = 0;
  std::filesystem::path folder = std::filesystem::path(TC_CONTENT_DIR) / "movieClips";
  std::error_code ec;
  // With ec given, a missing folder yields an empty range instead of an exception, and the check
  // below reports it. The files are read here so that disk time stays out of the result.
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    texts.push_back(s.str());
    bytes += texts.back().size();
  }
  if (texts.empty()) {
    state.SkipWithError("no built clips under <build>/share/tumbo-critters/movieClips");
    return;
  }
  for (auto _ : state)
    for (const auto& t : texts) {
      game::MovieClipData clip = game::ParseMovieClipText(t, "shipped");
      benchmark::DoNotOptimize(clip);
    }
  // One iteration parses all the clips once, so it counts for the sum of their sizes.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
  state.counters["clips"] = static_cast<double>(texts.size());
}
BENCHMARK(BM_ParseShippedClips);

}  // namespace

BENCHMARK_MAIN();
