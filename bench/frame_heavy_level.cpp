// One frame of the heaviest level of room 1 (1-10: stone, glass, a brick bridge, a burning hollow,
// three monsters) while a chain of blasts goes off: three bombs fired half a second apart into
// the bricks, the glass and the fire, and the two seconds that follow (walls and glass breaking
// into fragments, monsters dying in blood and pieces, bodies thrown about).
//   BM_HeavyLevelFrame   the whole frame as the game runs it headless (input, physics, clips,
//                        scripts, timed calls, tweens), plus building the world's draw list and
//                        its triangles, as a window would (no GPU behind the batch).
// Counters: box2dStep_us is Box2D's own step of the same world in the same frames (b2World's
// profile), frame_us the same frames on the wall clock, ratio the one over the other, bodies the
// live bodies. Targets: a frame within 1 ms and
// within 2x the bare step.
#include <box2d/box2d.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "engine/render/draw_list.h"
#include "engine/render/geometry_batch.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "engine/scene/engine.h"
#include "game/level/explosion_controller.h"
#include "tools/level/level_session.h"

namespace {

using tools::level::LevelSession;

constexpr long kFirstRelease = 100;  // the level has settled by then
constexpr long kReleaseGap = 36;     // the cannon is ready again 0.5 s after a bomb leaves
constexpr long kWindow = 120;        // frames measured from the first blast on
const eng::Vec2 kTargets[] = {{-5.507f, 0.286f}, {-3.787f, -1.358f}, {-4.6f, -1.9f}};

struct HeavyLevel {
  HeavyLevel() : session(Options()) {
    std::string error;
    ok = session.Boot(&error) && session.StartLevel(tools::level::LevelRef::Named("1-10"), &error);
    if (!ok) return;
    AwaitSheets();
    for (int i = 0; i < 3; ++i) session.QueueRelease(kFirstRelease + i * kReleaseGap, kTargets[i]);
    // Up to the first blast.
    for (int i = 0; i < 20 * LevelSession::kFps; ++i) {
      session.Frame();
      for (game::ExplosionController* e : session.engine().world().FindObjectsOfType<game::ExplosionController>())
        if (e->blowing) return;
    }
    ok = false;
  }
  // Sheets decode on worker threads while the level starts; on a two-core machine those threads
  // would share the measured frames' cores, so the frames wait until every sheet is in memory.
  void AwaitSheets() {
    for (const auto& o : session.engine().world().objects())
      for (eng::SpriteRenderer* r : o->GetComponents<eng::SpriteRenderer>())
        if (r->sprite && r->sprite->texture) r->sprite->texture->PixelRgba(0, 0);
  }
  static tools::level::SessionOptions Options() {
    tools::level::SessionOptions o;
    o.content = TC_CONTENT_DIR;
    o.stderrLevel = eng::LogLevel::Error;
    return o;
  }
  LevelSession session;
  bool ok = false;
};

void DrawListAndGeometry(eng::Engine& engine, eng::WorldDrawList& list, eng::GeometryBatch& batch) {
  eng::Camera* cam = eng::Camera::main();
  if (!cam) return;
  eng::Vec2 c = cam->center();
  eng::Rect view{c.x - cam->viewWidth() / 2, c.y - cam->viewHeight() / 2, cam->viewWidth(), cam->viewHeight()};
  list.Build(view, engine.project());
  eng::WorldDrawContext ctx{batch, cam->ToScreen(), view};
  list.Draw(ctx);
  batch.Flush();
  benchmark::DoNotOptimize(batch.triangles());
}

void BM_HeavyLevelFrame(benchmark::State& state) {
  std::unique_ptr<HeavyLevel> play;
  long left = 0;
  double stepMs = 0, frameMs = 0, bodies = 0;
  long frames = 0;
  eng::WorldDrawList list;
  eng::GeometryBatch batch;
  for (auto _ : state) {
    if (left == 0) {
      state.PauseTiming();
      play.reset();
      play = std::make_unique<HeavyLevel>();
      if (!play->ok) {
        state.SkipWithError("level 1-10 could not be played up to its blasts");
        state.ResumeTiming();
        break;
      }
      left = kWindow;
      state.ResumeTiming();
    }
    eng::Engine& engine = play->session.engine();
    auto t0 = std::chrono::steady_clock::now();
    play->session.Frame();
    DrawListAndGeometry(engine, list, batch);
    frameMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    eng::PhysicsWorld* physics = eng::PhysicsWorld::Find(engine);
    stepMs += physics->box2d().GetProfile().step;
    bodies += static_cast<double>(physics->bodyCount());
    ++frames;
    --left;
  }
  if (frames > 0) {
    state.counters["box2dStep_us"] = stepMs * 1000 / static_cast<double>(frames);
    state.counters["bodies"] = bodies / static_cast<double>(frames);
    // Both on the wall clock, as Box2D times its step.
    state.counters["frame_us"] = frameMs * 1000 / static_cast<double>(frames);
    if (stepMs > 0) state.counters["ratio"] = frameMs / stepMs;
  }
}
BENCHMARK(BM_HeavyLevelFrame)->Unit(benchmark::kMicrosecond)->Iterations(kWindow * 10);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
