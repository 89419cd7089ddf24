// Loading a level scene with its templates: the scene swap that brings 1-10 (the level with the
// most objects of room 1) in after the previous one, as the loading screen does it, up to the
// objects' Awake and OnEnable, and its first frame (Start of every object, the first clip frames,
// the first physics step). Target: 30 ms.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/scene/engine.h"
#include "tools/level/level_session.h"

namespace {

using tools::level::LevelSession;

std::unique_ptr<LevelSession> Booted() {
  tools::level::SessionOptions o;
  o.content = TC_CONTENT_DIR;
  o.stderrLevel = eng::LogLevel::Error;
  auto session = std::make_unique<LevelSession>(o);
  std::string error;
  if (!session->Boot(&error)) return nullptr;
  return session;
}

void BM_LevelLoad(benchmark::State& state) {
  auto session = Booted();
  if (!session) {
    state.SkipWithError("the game could not start");
    return;
  }
  eng::Engine& engine = session->engine();
  const char* levels[] = {"1-9", "1-10"};
  int which = 0;
  for (auto _ : state) {
    // The previous level goes in the same swap, as it does when a player moves on.
    const std::string name = levels[which];
    which ^= 1;
    if (!engine.scenes().LoadNow(name)) {
      state.SkipWithError("the level scene did not load");
      break;
    }
    session->Frame();
    benchmark::DoNotOptimize(engine.world().objects().size());
  }
}
BENCHMARK(BM_LevelLoad)->Unit(benchmark::kMillisecond)->Iterations(40);

}  // namespace

BENCHMARK_MAIN();
