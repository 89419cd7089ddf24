// What one physics step costs: a pile of 300 boxes and balls dropped on a ground, with a few
// hinges and welds, stepped for four seconds from the drop (the busy part: everything falling,
// landing and settling).
//   BM_BareBox2DStep          Box2D alone (b2World::Step, 8 velocity and 3 position iterations)
//   BM_PhysicsWorldFixedStep  the same world built from scene objects and stepped through the
//                             engine: shape and transform sync, the step, transforms written
//                             back, and every contact call made on a component of each body
// The reported time is per step. A whole frame of the heaviest level is held to 2x the bare step.
#include <chrono>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include "engine/base/log.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/circle_collider.h"
#include "engine/physics/joint.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene/engine.h"

namespace {

constexpr int kBodies = 300;
constexpr int kColumns = 20;
constexpr int kSteps = 240;
constexpr float kDt = 1.0f / 60.0f;

struct Placement {
  float x, y;
  bool box;
};

Placement Place(int i) {
  int col = i % kColumns, row = i / kColumns;
  // Odd rows shift by a quarter so the pile tumbles instead of stacking in neat towers.
  float shift = (row % 2) ? 0.14f : 0.0f;
  return {-5.5f + 0.58f * static_cast<float>(col) + shift, 1.0f + 0.58f * static_cast<float>(row), (i + row) % 2 == 0};
}

// Pairs joined by a hinge at their midpoint, and pairs welded.
constexpr int kHinged[][2] = {{0, 1}, {45, 46}, {120, 121}, {200, 201}};
constexpr int kWelded[][2] = {{80, 81}, {250, 251}};

std::unique_ptr<b2World> BareWorld() {
  auto world = std::make_unique<b2World>(b2Vec2(0, -9.81f));
  b2BodyDef gd;
  gd.position.Set(0, 0);
  b2Body* ground = world->CreateBody(&gd);
  b2PolygonShape floor;
  floor.SetAsBox(20, 0.5f);
  b2FixtureDef gf;
  gf.shape = &floor;
  gf.friction = 0.4f;
  ground->CreateFixture(&gf);
  std::vector<b2Body*> bodies;
  for (int i = 0; i < kBodies; ++i) {
    Placement p = Place(i);
    b2BodyDef bd;
    bd.type = b2_dynamicBody;
    bd.position.Set(p.x, p.y);
    bd.angularDamping = 0.05f;
    b2Body* b = world->CreateBody(&bd);
    b2PolygonShape box;
    box.SetAsBox(0.25f, 0.25f);
    b2CircleShape ball;
    ball.m_radius = 0.25f;
    b2FixtureDef fd;
    fd.shape = p.box ? static_cast<b2Shape*>(&box) : static_cast<b2Shape*>(&ball);
    fd.density = 1;
    fd.friction = 0.4f;
    b->CreateFixture(&fd);
    bodies.push_back(b);
  }
  for (auto& pair : kHinged) {
    b2RevoluteJointDef jd;
    b2Vec2 mid = 0.5f * (bodies[pair[0]]->GetPosition() + bodies[pair[1]]->GetPosition());
    jd.Initialize(bodies[pair[0]], bodies[pair[1]], mid);
    world->CreateJoint(&jd);
  }
  for (auto& pair : kWelded) {
    b2WeldJointDef jd;
    b2Vec2 mid = 0.5f * (bodies[pair[0]]->GetPosition() + bodies[pair[1]]->GetPosition());
    jd.Initialize(bodies[pair[0]], bodies[pair[1]], mid);
    world->CreateJoint(&jd);
  }
  return world;
}

void BM_BareBox2DStep(benchmark::State& state) {
  for (auto _ : state) {
    std::unique_ptr<b2World> world = BareWorld();
    auto start = std::chrono::steady_clock::now();
    for (int s = 0; s < kSteps; ++s) world->Step(kDt, 8, 3);
    std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(spent.count() / kSteps);
    benchmark::DoNotOptimize(world->GetContactCount());
  }
  state.counters["bodies"] = kBodies;
}
BENCHMARK(BM_BareBox2DStep)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(10);

// Counts the contact calls a body hears, as game code would look at them.
class Hits : public eng::Component {
 public:
  long hits = 0;
  float hardest = 0;
  void OnCollisionEnter(const eng::Collision& c) override {
    ++hits;
    hardest = std::max(hardest, c.relativeVelocity.Length());
  }
};

void BM_PhysicsWorldFixedStep(benchmark::State& state) {
  eng::Log::SetStderrLevel(eng::LogLevel::Error);
  long calls = 0;
  for (auto _ : state) {
    eng::Engine engine({.headless = true});
    eng::PhysicsWorld& physics = eng::PhysicsWorld::Of(engine);
    eng::SceneObject* ground = eng::SceneObject::Create("ground");
    ground->AddComponent<eng::BoxCollider>()->size = {40, 1};
    std::vector<eng::SceneObject*> objects;
    std::vector<Hits*> counters;
    for (int i = 0; i < kBodies; ++i) {
      Placement p = Place(i);
      eng::SceneObject* o = eng::SceneObject::Create(p.box ? "box" : "ball");
      o->transform().SetPosition({p.x, p.y, 0});
      o->AddComponent<eng::RigidBody>()->SetUseAutoMass(true);
      if (p.box) o->AddComponent<eng::BoxCollider>()->size = {0.5f, 0.5f};
      else o->AddComponent<eng::CircleCollider>()->radius = 0.25f;
      counters.push_back(o->AddComponent<Hits>());
      objects.push_back(o);
    }
    auto join = [&](eng::Joint* j, int a, int b) {
      eng::Vec2 mid = (objects[a]->transform().position().xy() + objects[b]->transform().position().xy()) * 0.5f;
      j->anchor = objects[a]->transform().InverseTransformPoint(mid);
      j->connectedBody = objects[b]->GetComponent<eng::RigidBody>();
    };
    for (auto& pair : kHinged) join(objects[pair[0]]->AddComponent<eng::HingeJoint>(), pair[0], pair[1]);
    for (auto& pair : kWelded) join(objects[pair[0]]->AddComponent<eng::FixedJoint>(), pair[0], pair[1]);
    // Shapes and joints are brought in line with their fields before timing starts.
    physics.SyncTransforms();
    auto start = std::chrono::steady_clock::now();
    for (int s = 0; s < kSteps; ++s) physics.FixedStep(kDt);
    std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(spent.count() / kSteps);
    for (Hits* h : counters) calls += h->hits;
  }
  state.counters["bodies"] = kBodies;
  state.counters["contact_calls_per_step"] =
      static_cast<double>(calls) / (static_cast<double>(state.iterations()) * kSteps);
}
BENCHMARK(BM_PhysicsWorldFixedStep)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
