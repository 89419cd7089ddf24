// What pending delayed calls cost a frame: 10,000 calls waiting on many components, of which only
// a few fall due per frame. The target is well under 1 µs per pending call per frame.
#include <benchmark/benchmark.h>

#include "engine/base/log.h"
#include "engine/scene/component.h"
#include "engine/scene/engine.h"

namespace {

class Host : public eng::Component {};

void BM_PendingDelayedCalls(benchmark::State& state) {
  eng::Log::SetStderrLevel(eng::LogLevel::Error);
  eng::Engine engine({.headless = true});
  const int pending = static_cast<int>(state.range(0));
  std::vector<Host*> hosts;
  for (int i = 0; i < 500; ++i) hosts.push_back(eng::SceneObject::Create("h")->AddComponent<Host>());
  long fired = 0;
  // Moments spread over a minute to an hour of game time: almost none fall due while we measure.
  for (int i = 0; i < pending; ++i)
    hosts[i % hosts.size()]->Invoke("call" + std::to_string(i % 7), 60.0f + (i % 3600), [&fired] { ++fired; });
  for (auto _ : state) {
    engine.scheduler().SetNow(engine.time().time, engine.time().realtime);
    engine.scheduler().Run(engine.time().time, engine.time().realtime);
    engine.time().Advance(1.0 / 60.0);
  }
  state.counters["pending"] = pending;
  state.counters["ns_per_pending_call"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * pending, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  benchmark::DoNotOptimize(fired);
}
BENCHMARK(BM_PendingDelayedCalls)->Arg(10000);

void BM_WholeFrameWithPendingCalls(benchmark::State& state) {
  eng::Log::SetStderrLevel(eng::LogLevel::Error);
  eng::Engine engine({.headless = true});
  std::vector<Host*> hosts;
  for (int i = 0; i < 500; ++i) hosts.push_back(eng::SceneObject::Create("h")->AddComponent<Host>());
  long fired = 0;
  for (int i = 0; i < 10000; ++i) {
    Host* h = hosts[i % hosts.size()];
    // Each call re-arms itself: a steady load of calls falling due every frame.
    h->InvokeRepeating("tick", 0.001f * (i % 1000), 1.0f + 0.01f * (i % 100), [&fired] { ++fired; });
  }
  for (auto _ : state) engine.Frame();
  state.counters["calls_per_frame"] = benchmark::Counter(static_cast<double>(fired) / static_cast<double>(state.iterations()));
  state.counters["ns_per_pending_call"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 10000, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_WholeFrameWithPendingCalls);

}  // namespace

BENCHMARK_MAIN();
