// Building and sorting the world's draw list: 2,000 sprites over several sorting layers and
// orders, half of them children of turned parents, one in twenty outside the camera's view.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/base/rng.h"
#include "engine/render/camera.h"
#include "engine/render/draw_list.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "engine/scene/engine.h"

namespace {

// SceneObject::Create takes no engine, so the engine member has to exist before the constructor
// body makes any objects.
struct Scene {
  Scene() : engine(eng::EngineOptions{.headless = true}) {
    // The six layers the sprites use below are all in this list; Moon, Bombs, Explosion and Cannon
    // get no sprites.
    engine.project().Load(nlohmann::json::parse(R"({"sortingLayers": ["Moon", "Default", "Static", "Dynamic_1",
        "Monsters", "Bombs", "Pieces", "Fire", "Explosion", "Cannon"]})"), "project.json");
    std::vector<uint8_t> px(64 * 64 * 4, 255);
    auto texture = eng::Texture::FromRgba(64, 64, px.data());
    auto sprite = std::make_shared<eng::Sprite>();
    sprite->name = "piece";
    sprite->texture = texture;
    sprite->w = sprite->h = 32;
    sprite->pixelsPerUnit = 100;
    const char* layers[] = {"Default", "Static", "Dynamic_1", "Monsters", "Pieces", "Fire"};
    // The fixed seed gives repeated runs the same sprites, so their timings can be compared.
    eng::Rng rng(7);
    std::vector<eng::SceneObject*> parents;
    for (int i = 0; i < 100; ++i) {
      eng::SceneObject* p = eng::SceneObject::Create("clip");
      p->transform().SetLocalPlacement({rng.Range(-6, 6), rng.Range(-3, 3), 0}, rng.Range(0, 360), {1, 1, 1});
      parents.push_back(p);
    }
    for (int i = 0; i < 2000; ++i) {
      // Odd i gets a parent. An odd i modulo 100 stays odd, so only the 50 odd-numbered parents
      // have children, 20 each: 1, 101, 201 and so on all hang from parents[1].
      eng::SceneObject* parent = i % 2 ? parents[i % parents.size()] : nullptr;
      eng::SceneObject* o = eng::SceneObject::Create("part", parent);
      // Multiples of 20 are even and so have no parent: their x of 30 to 40 is a world position,
      // well past the view's right edge at -8.2 + 16.4 = 8.2.
      bool away = i % 20 == 0;
      eng::Vec2 at = away ? eng::Vec2{rng.Range(30, 40), rng.Range(-7, 7)} : eng::Vec2{rng.Range(-1.5f, 1.5f), rng.Range(-1, 1)};
      // Only parentless sprites are spread over the view; a child keeps its small offset, which is
      // relative to its parent.
      if (!parent && !away) at = {rng.Range(-7.5f, 7.5f), rng.Range(-4, 4)};
      o->transform().SetLocalPlacement({at.x, at.y, 0}, rng.Range(0, 360), {1, 1, 1});
      auto* r = o->AddComponent<eng::SpriteRenderer>();
      r->sprite = sprite;
      r->sortingLayer = layers[rng.RangeInt(0, 6, eng::Upper::Exclusive)];
      r->order = rng.RangeInt(-30000, -29000, eng::Upper::Exclusive);
    }
    view = {-8.2f, -4.61f, 16.4f, 9.22f};
  }
  eng::Engine engine;
  eng::Rect view;
};

void BM_BuildAndSortDrawList(benchmark::State& state) {
  Scene scene;
  eng::WorldDrawList list;
  for (auto _ : state) {
    list.Build(scene.view, scene.engine.project());
    benchmark::DoNotOptimize(list.items().data());
  }
  // Read once after the loop from the last build; it shows how many of the 2,000 sprites got past
  // the view test.
  state.counters["drawn"] = static_cast<double>(list.items().size());
}
BENCHMARK(BM_BuildAndSortDrawList)->Unit(benchmark::kMicrosecond);

// The same, with the triangles of every visible sprite made (no GPU behind the batch).
void BM_BuildDrawListAndGeometry(benchmark::State& state) {
  Scene scene;
  eng::WorldDrawList list;
  eng::Camera* cam = eng::SceneObject::Create("cam")->AddComponent<eng::Camera>();
  // Half of the scene view's 9.22 height, so the camera and the view rectangle cover the same
  // vertical span.
  cam->orthographicSize = 4.61f;
  eng::GeometryBatch batch;
  for (auto _ : state) {
    list.Build(scene.view, scene.engine.project());
    eng::WorldDrawContext ctx{batch, cam->ToScreen(), scene.view};
    list.Draw(ctx);
    batch.Flush();
    benchmark::DoNotOptimize(batch.triangles());
  }
}
BENCHMARK(BM_BuildDrawListAndGeometry)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
