// One frame of the heaviest level of room 1 (1-10) while a chain of blasts goes off: three bombs
// fired half a second apart into the bricks, the glass and the fire, and the two seconds that
// follow (walls and glass breaking into fragments, monsters dying in blood and pieces, bodies
// thrown about). The same for 1-13, the level with the most joints, merged shapes, kill zones and
// smash triggers, and for 1-18, where one bomb down the chimney sets off a chain of three barrels
// (blasts, fires left burning, staves flying, monsters dying).
//   BM_HeavyLevelFrame   the whole frame as the game runs it headless (input, physics, clips,
//                        scripts, timed calls, tweens), plus building the world's draw list and
//                        its triangles, as a window would (no GPU behind the batch).
//   .../aim_guide:1      the same with the aim guide showing (a pad's A held once the bombs are out).
// Each measured frame is paired with the bare step of the same world: a copy of the Box2D world
// as the frame finds it, without the engine's listener and filter, stepped once to find its
// contacts and then timed over one step, just before the frame itself. Both are timed on the
// thread's own clock, so a shared machine's waits for a core stay out of the ratio.
// Counters: bare_us the bare step, frame_us the frame, ratio the one over the other (target: 1.4;
// the goal beyond: 1.25); box2dStep_us Box2D's own timing of the engine's step (the engine's
// contact callbacks inside it); bodies the live bodies. Target: a frame within 1 ms.
#include <box2d/box2d.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/bare_world_copy.h"
#include "bench/heavy_level_play.h"
#include "bench/thread_clock.h"
#include "engine/physics/physics_world.h"

namespace {

using bench_support::HeavyLevelPlay;

// The level with most of the joined and sharp things (a merged cart on hinged wheels carrying a
// heavy stone, spikes under a glass floor): bombs into the pit beside the hut, at the monster in
// front of the shelf, and into the shelf.
constexpr bench_support::HeavyLevel kLevel1_13{"1-13", {{-4.774f, -0.261f}, {-3.213f, -2.536f}, {-4.6f, -1.9f}}};

// The barrel chain: the stored winning bomb, dropped down the chimney onto the first barrel.
constexpr bench_support::HeavyLevel kLevel1_18{"1-18", {{-5.14f, 0.49f}}, 1};

void BM_HeavyLevelFrame(benchmark::State& state, const bench_support::HeavyLevel& level) {
  const bool aimHeld = state.range(0) != 0;
  std::unique_ptr<HeavyLevelPlay> play;
  long left = 0;
  double stepMs = 0, frameMs = 0, bareMs = 0, bodies = 0;
  long frames = 0;
  eng::WorldDrawList list;
  eng::GeometryBatch batch;
  for (auto _ : state) {
    state.PauseTiming();
    if (left == 0) {
      play.reset();
      play = std::make_unique<HeavyLevelPlay>(1280, 720, aimHeld, level);
      if (!play->ok) {
        state.SkipWithError((std::string("level ") + level.scene + " could not be played up to its blasts").c_str());
        state.ResumeTiming();
        break;
      }
      left = HeavyLevelPlay::kWindow;
    }
    eng::Engine& engine = play->session.engine();
    eng::PhysicsWorld* physics = eng::PhysicsWorld::Find(engine);
    const int velocity = physics->velocityIterations, position = physics->positionIterations;
    {
      auto bare = bench_support::CopyWorld(physics->box2d());
      bare->Step(eng::TimeState::kFixedDeltaTime, velocity, position);
      double t0 = bench_support::ThreadSeconds();
      bare->Step(eng::TimeState::kFixedDeltaTime, velocity, position);
      bareMs += (bench_support::ThreadSeconds() - t0) * 1000;
    }
    state.ResumeTiming();
    double t0 = bench_support::ThreadSeconds();
    play->Frame();
    play->DrawWorld(list, batch);
    frameMs += (bench_support::ThreadSeconds() - t0) * 1000;
    benchmark::DoNotOptimize(batch.triangles());
    stepMs += physics->box2d().GetProfile().step;
    bodies += static_cast<double>(physics->bodyCount());
    ++frames;
    --left;
  }
  if (frames > 0) {
    const double n = static_cast<double>(frames);
    state.counters["box2dStep_us"] = stepMs * 1000 / n;
    state.counters["bare_us"] = bareMs * 1000 / n;
    state.counters["bodies"] = bodies / n;
    state.counters["frame_us"] = frameMs * 1000 / n;
    if (bareMs > 0) state.counters["ratio"] = frameMs / bareMs;
  }
}
BENCHMARK_CAPTURE(BM_HeavyLevelFrame, level_1_10, bench_support::kLevel1_10)
    ->ArgName("aim_guide")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(HeavyLevelPlay::kWindow * 10);
BENCHMARK_CAPTURE(BM_HeavyLevelFrame, level_1_13, kLevel1_13)
    ->ArgName("aim_guide")
    ->Arg(0)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(HeavyLevelPlay::kWindow * 10);
BENCHMARK_CAPTURE(BM_HeavyLevelFrame, level_1_18, kLevel1_18)
    ->ArgName("aim_guide")
    ->Arg(0)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(HeavyLevelPlay::kWindow * 10);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
