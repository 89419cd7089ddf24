// One frame step of a 40-part clip: every part placed, faded and ordered from the frame's list,
// some parts keeping their placement, some hidden. A step must not touch the heap: a counting
// operator new watches every step and the benchmark fails if one allocates.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <new>
#include <string>

#include "engine/base/log.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/engine.h"
#include "game/animation/animation_movie_clip_controller.h"
#include "game/animation/animations_storage.h"
#include "game/animation/reattach_sprite_for_object.h"

namespace {
long g_allocations = 0;
bool g_counting = false;
}  // namespace

// Every allocation goes through these; GCC cannot see that new and delete here agree on malloc.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  if (g_counting) ++g_allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  if (g_counting) ++g_allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr int kParts = 40;
constexpr int kFrames = 30;

// A looping sequence over 40 parts: most parts placed anew every frame, every fifth one in the
// keep-placement form, and every seventh one missing from odd frames (hidden there).
std::string FortyPartClip() {
  std::string text = "first*1*" + std::to_string(kParts);
  for (int p = 0; p < kParts; ++p) text.append("#").append(std::to_string(p)).append("$0$0$0$1$1$1");
  text.append("@loop*").append(std::to_string(kFrames));
  for (int f = 0; f < kFrames; ++f) {
    std::string frame;
    int listed = 0;
    for (int p = 0; p < kParts; ++p) {
      if (f % 2 == 1 && p % 7 == 0) continue;
      ++listed;
      frame.append("#").append(std::to_string((p * 13) % kParts));  // not in child order: the search does work
      if (f > 0 && p % 5 == 0) continue;
      frame.append("$").append(std::to_string(f * 0.01 + p));
      frame.append("$").append(std::to_string(-p * 0.5));
      frame.append("$").append(std::to_string((f * 7 + p) % 360 - 180));
      frame.append("$").append(std::to_string((f % 10) / 10.0));
      frame.append("$1.25$0.75");
    }
    text.append("*").append(std::to_string(listed)).append(frame);
  }
  return text;
}

struct Fixture {
  eng::Engine engine{{.headless = true}};
  game::AnimationMovieClipController* clip = nullptr;
  long cycles = 0;

  Fixture() {
    eng::Log::SetStderrLevel(eng::LogLevel::Error);
    game::AnimationsStorage::Reset();
    game::AnimationsStorage::InitAnimationFromString(FortyPartClip(), "bench40");
    eng::SceneObject* root = eng::SceneObject::Create("bench40");
    for (int p = 0; p < kParts; ++p) {
      eng::SceneObject* part = eng::SceneObject::Create(std::to_string(p), root);
      auto sprite = std::make_shared<eng::Sprite>();
      sprite->name = std::string("bench40_").append(std::to_string(p)).append(p % 3 == 0 ? "_bloodPart" : "");
      part->AddComponent<eng::SpriteRenderer>()->sprite = sprite;
      part->AddComponent<game::ReattachSpriteForObject>();
    }
    clip = root->AddComponent<game::AnimationMovieClipController>();
    clip->Init(100, false);
    clip->PlayAnimation("loop", nullptr, false, true, 1, 0.03f, 0, nullptr, 0, nullptr, [this] { ++cycles; });
  }
  ~Fixture() { game::AnimationsStorage::Reset(); }
};

void Report(benchmark::State& state, long allocations) {
  state.counters["allocations_per_tick"] =
      benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
  state.counters["ns_per_tick"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  if (allocations > 0) state.SkipWithError("a clip step allocated on the heap");
}

// The frame step itself.
void BM_ClipTick(benchmark::State& state) {
  Fixture f;
  for (int i = 0; i < 2 * kFrames; ++i) f.clip->AnimationTick();  // every frame shown once
  g_allocations = 0;
  g_counting = true;
  for (auto _ : state) f.clip->AnimationTick();
  g_counting = false;
  Report(state, g_allocations);
  benchmark::DoNotOptimize(f.cycles);
}
BENCHMARK(BM_ClipTick);

// The step as the game runs it: the clip's repeating timer falling due in the scheduler. The
// clock starts one period late, so the timer runs behind all along (the harder case for the
// scheduler: it puts the timer off to the next run every time).
void BM_ClipTickThroughTheTimer(benchmark::State& state) {
  Fixture f;
  double now = 0;
  for (int i = 0; i < 2 * kFrames; ++i) {
    now += 0.03;
    f.engine.scheduler().Run(now, now);
  }
  g_allocations = 0;
  g_counting = true;
  for (auto _ : state) {
    now += 0.03;
    f.engine.scheduler().Run(now, now);
  }
  g_counting = false;
  Report(state, g_allocations);
  if (f.clip->frameCounter < 0) state.SkipWithError("the clip did not play");
}
BENCHMARK(BM_ClipTickThroughTheTimer);

}  // namespace

BENCHMARK_MAIN();
