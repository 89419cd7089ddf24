// How much a frame of level 1-10 fills at 1280x720 while its blasts go off: the pixels every
// triangle of the world and the interface covers inside the window (and the clear, when the
// background does not cover the view), in screens of 1280x720. A software rasteriser's frame time
// follows this figure, and blended pixels cost it several times an opaque one.
// Counters: screens (all pixels written a frame), blended_screens (those blended). Target:
// screens under 1.3.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/heavy_level_play.h"
#include "engine/ui/ui_renderer.h"

namespace {

using bench_support::HeavyLevelPlay;

constexpr int kWidth = 1280, kHeight = 720;

void BM_FillLevel1_10(benchmark::State& state) {
  std::unique_ptr<HeavyLevelPlay> play;
  long left = 0, frames = 0;
  double screens = 0, blended = 0;
  eng::WorldDrawList list;
  eng::GeometryBatch batch;
  eng::FillMeter meter{kWidth, kHeight};
  batch.SetFillMeter(&meter);
  for (auto _ : state) {
    if (left == 0) {
      state.PauseTiming();
      play.reset();
      play = std::make_unique<HeavyLevelPlay>(kWidth, kHeight);
      if (!play->ok) {
        state.SkipWithError("level 1-10 could not be played up to its blasts");
        state.ResumeTiming();
        break;
      }
      left = HeavyLevelPlay::kWindow;
      state.ResumeTiming();
    }
    play->session.Frame();
    meter.Reset();
    play->DrawWorld(list, batch);
    eng::DrawScreenCanvases(batch, kWidth, kHeight);
    batch.Flush();
    const double clear = list.coversView() ? 0 : double(kWidth) * kHeight;
    screens += (meter.opaque + meter.blended + clear) / (double(kWidth) * kHeight);
    blended += meter.blended / (double(kWidth) * kHeight);
    ++frames;
    --left;
  }
  if (frames > 0) {
    state.counters["screens"] = screens / static_cast<double>(frames);
    state.counters["blended_screens"] = blended / static_cast<double>(frames);
  }
}
BENCHMARK(BM_FillLevel1_10)->Unit(benchmark::kMicrosecond)->Iterations(HeavyLevelPlay::kWindow * 3);

}  // namespace

BENCHMARK_MAIN();
