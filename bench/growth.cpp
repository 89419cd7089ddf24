// How the engine's cost grows with the world: a pile of boxes and balls (the argument: 100, 300,
// 1000 or 3000 bodies) dropped on a ground and left to land and settle, each body a scene object
// with its rigid body, its shape, a sprite and a component that hears its contacts. Each step of
// the engine (a whole headless frame: physics with its transform sync and contact calls, Update,
// then the world's draw list and its triangles) is paired with the bare Box2D step of the same
// pile built directly in Box2D, the two interleaved step by step, in turns.
// Counters: ratio (engine frame over bare step) and engine_ns_per_body (the engine's time beyond
// the bare step, per body and frame). Targets at every size: ratio 1.2, under 150 ns a body.
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include "engine/base/log.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/circle_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/draw_list.h"
#include "engine/render/geometry_batch.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "engine/scene/engine.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kSteps = 240;
constexpr float kDt = 1.0f / 60.0f;
constexpr float kSide = 0.5f, kGap = 0.58f;

struct Placement {
  float x, y;
  bool box;
};

int Columns(int bodies) { return std::max(20, static_cast<int>(std::sqrt(static_cast<double>(bodies)) * 1.5)); }

Placement Place(int i, int columns) {
  int col = i % columns, row = i / columns;
  // Odd rows shift by a quarter so the pile tumbles instead of stacking in neat towers.
  float shift = (row % 2) ? 0.14f : 0.0f;
  float left = -0.5f * kGap * static_cast<float>(columns);
  return {left + kGap * static_cast<float>(col) + shift, 1.0f + kGap * static_cast<float>(row), (i + row) % 2 == 0};
}

float GroundHalfWidth(int columns) { return 0.5f * kGap * static_cast<float>(columns) + 2; }

std::unique_ptr<b2World> BareWorld(int n) {
  const int columns = Columns(n);
  auto world = std::make_unique<b2World>(b2Vec2(0, -9.81f));
  b2BodyDef gd;
  b2Body* ground = world->CreateBody(&gd);
  b2PolygonShape floor;
  floor.SetAsBox(GroundHalfWidth(columns), 0.5f);
  b2FixtureDef gf;
  gf.shape = &floor;
  gf.friction = 0.4f;
  ground->CreateFixture(&gf);
  for (int i = 0; i < n; ++i) {
    Placement p = Place(i, columns);
    b2BodyDef bd;
    bd.type = b2_dynamicBody;
    bd.position.Set(p.x, p.y);
    b2Body* b = world->CreateBody(&bd);
    b2PolygonShape box;
    box.SetAsBox(kSide / 2, kSide / 2);
    b2CircleShape ball;
    ball.m_radius = kSide / 2;
    b2FixtureDef fd;
    fd.shape = p.box ? static_cast<b2Shape*>(&box) : static_cast<b2Shape*>(&ball);
    fd.density = 1;
    fd.friction = 0.4f;
    b->CreateFixture(&fd);
  }
  return world;
}

// Hears its body's contacts, as game code does.
class Hits : public eng::Component {
 public:
  long hits = 0;
  void OnCollisionEnter(const eng::Collision& c) override {
    ++hits;
    benchmark::DoNotOptimize(c.relativeVelocity.Length());
  }
};

struct EngineWorld {
  explicit EngineWorld(int n) : engine({.headless = true}) {
    const int columns = Columns(n);
    eng::PhysicsWorld::Of(engine);
    std::vector<uint8_t> px(32 * 32 * 4, 200);
    auto texture = eng::Texture::FromRgba(32, 32, px.data());
    auto sprite = std::make_shared<eng::Sprite>();
    sprite->name = "piece";
    sprite->texture = texture;
    sprite->w = sprite->h = 32;
    sprite->pixelsPerUnit = 64;
    eng::SceneObject* ground = eng::SceneObject::Create("ground");
    ground->AddComponent<eng::BoxCollider>()->size = {2 * GroundHalfWidth(columns), 1};
    for (int i = 0; i < n; ++i) {
      Placement p = Place(i, columns);
      eng::SceneObject* o = eng::SceneObject::Create(p.box ? "box" : "ball");
      o->transform().SetPosition({p.x, p.y, 0});
      o->AddComponent<eng::RigidBody>()->SetUseAutoMass(true);
      if (p.box) o->AddComponent<eng::BoxCollider>()->size = {kSide, kSide};
      else o->AddComponent<eng::CircleCollider>()->radius = kSide / 2;
      o->AddComponent<eng::SpriteRenderer>()->sprite = sprite;
      o->AddComponent<Hits>();
    }
    // The camera sees the whole pile.
    float half = GroundHalfWidth(columns);
    view = {-half, -1, 2 * half, 2 * half * 9 / 16};
    toScreen = eng::Affine2::Scale({1280 / view.w, -720 / view.h}) * eng::Affine2::Translation({-view.x, -view.yMax()});
    eng::PhysicsWorld::Find(engine)->SyncTransforms();
    engine.Frame();  // Start and Awake of everything, outside the timing
  }
  void Frame() {
    engine.Frame();
    list.Build(view, engine.project());
    eng::WorldDrawContext ctx{batch, toScreen, view};
    list.Draw(ctx);
    batch.Flush();
    benchmark::DoNotOptimize(batch.triangles());
  }
  eng::Engine engine;
  eng::Rect view;
  eng::Affine2 toScreen;
  eng::WorldDrawList list;
  eng::GeometryBatch batch;
};

void BM_Growth(benchmark::State& state) {
  eng::Log::SetStderrLevel(eng::LogLevel::Error);
  const int n = static_cast<int>(state.range(0));
  double engineSeconds = 0, bareSeconds = 0;
  long steps = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto bare = BareWorld(n);
    auto world = std::make_unique<EngineWorld>(n);
    state.ResumeTiming();
    double e = 0, b = 0;
    for (int s = 0; s < kSteps; ++s) {
      // Turn about, so that neither always runs on caches the other warmed.
      for (int k = 0; k < 2; ++k) {
        bool engineTurn = (k == 0) == (s % 2 == 0);
        auto t0 = Clock::now();
        if (engineTurn) world->Frame();
        else bare->Step(kDt, 8, 3);
        double spent = std::chrono::duration<double>(Clock::now() - t0).count();
        (engineTurn ? e : b) += spent;
      }
    }
    engineSeconds += e;
    bareSeconds += b;
    steps += kSteps;
    state.SetIterationTime((e + b) / kSteps);
    state.PauseTiming();
    world.reset();
    bare.reset();
    state.ResumeTiming();
  }
  if (steps > 0 && bareSeconds > 0) {
    state.counters["ratio"] = engineSeconds / bareSeconds;
    state.counters["engine_ns_per_body"] = (engineSeconds - bareSeconds) * 1e9 / static_cast<double>(steps) / n;
    state.counters["bare_us"] = bareSeconds * 1e6 / static_cast<double>(steps);
    state.counters["engine_us"] = engineSeconds * 1e6 / static_cast<double>(steps);
  }
}
BENCHMARK(BM_Growth)->Arg(100)->Arg(300)->Arg(1000)->Arg(3000)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
