#pragma once
// A running level for the cannon, bomb, explosion and fire tests: the game's own templates with
// stand-in sprites and clips that have the real sequences and frame counts, a camera, a level
// controller, and a few hand-made bodies (ground, walls, triggers, a stand-in critter).
#include <string>
#include <vector>

#include "engine/physics/box_collider.h"
#include "engine/physics/circle_collider.h"
#include "engine/physics/physics_types.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_sheet.h"
#include "engine/scene/scene_loader.h"
#include "game/animation/animations_storage.h"
#include "game/animation/base_actor.h"
#include "game/level/cannon_ball_controller.h"
#include "game/level/cannon_controller.h"
#include "game/level/explosion_controller.h"
#include "game/level/fire_controller.h"
#include "game/level/level_controller.h"
#include "tests/game/core/core_fixture.h"

namespace game::level_test {

// The clips the level templates play, with every part at rest in every frame.
struct ClipShape {
  const char* clip;
  int parts;
  std::vector<std::pair<const char*, int>> sequences;
};

inline const std::vector<ClipShape>& LevelClips() {
  static const std::vector<ClipShape> clips = {
      {"cannonBaza", 4, {{"parts", 1}, {"first", 1}, {"otkat", 16}, {"deformat", 16}}},
      {"cannonDulo", 4, {{"parts", 1}, {"first", 1}, {"onlyOneAnimation", 16}}},
      {"bomb", 12, {{"parts", 1}, {"first", 1}, {"start", 50}}},
      {"explosion", 15, {{"parts", 1}, {"first", 1}, {"onlyOneAnimation", 24}}},
      {"fire", 8, {{"parts", 1}, {"first", 1}, {"onlyOneAnimation", 24}}},
      {"firePatch", 9, {{"parts", 1}, {"first", 1}, {"onlyOneAnimation", 30}}},
  };
  return clips;
}

inline std::string ClipText(const ClipShape& shape) {
  std::string frame = std::to_string(shape.parts);
  for (int i = 0; i < shape.parts; ++i) frame += "#" + std::to_string(i) + "$0$0$0$1$1$1";
  std::string text;
  for (const auto& [name, frames] : shape.sequences) {
    if (!text.empty()) text += "@";
    text += std::string(name) + "*" + std::to_string(frames);
    for (int f = 0; f < frames; ++f) text += "*" + frame;
  }
  return text;
}

// A stand-in critter: an actor that counts what explosions and fire do to it.
class Critter : public BaseActor {
 public:
  void Explode(eng::SceneObject* by) override {
    ++explosions;
    explodedBy = by;
  }
  void DecreaseLiveMovieClip() override { ++scares; }
  void NoLives() override {
    ++deaths;
    Explode(nullptr);
  }
  void Start() override { InitMainChild(); }
  int explosions = 0, scares = 0, deaths = 0;
  eng::SceneObject* explodedBy = nullptr;
};

class LevelActorTest : public game_testing::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    // The level scene is started directly, as a level is from the command line: the first
    // scene brings the application root, then the level comes back.
    auto file = dir_.Write("levelTest.json", R"({ "scene": "levelTest", "objects": [
        { "name": "Main Camera", "tag": "MainCamera", "components": [ { "type": "Camera" } ] } ] })");
    GameManager::startedSceneFile = file;
    engine().scenes().LoadSceneFile(file);
    Frames(1);
    manager();
    Frames(2);
    ASSERT_EQ(engine().scenes().ActiveSceneName(), "levelTest");

    eng::SpriteLibrary::Reset();
    for (const ClipShape& shape : LevelClips()) {
      ASSERT_TRUE(AnimationsStorage::InitAnimationFromString(ClipText(shape), shape.clip)) << shape.clip;
      for (int i = 0; i < shape.parts; ++i) AddSprite(std::string(shape.clip) + "_" + std::to_string(i));
    }
    AddSprite("lastTouch_staticMovieClip");

    camera = eng::Camera::main();
    ASSERT_TRUE(camera);
    level = eng::SceneObject::Create("LevelController")->AddComponent<LevelController>();
    ASSERT_TRUE(LevelController::levelController);
  }
  void TearDown() override {
    GameTest::TearDown();
    eng::SpriteLibrary::Reset();
  }

  static void AddSprite(const std::string& name) {
    auto s = std::make_shared<eng::Sprite>();
    s->name = name;
    s->w = s->h = 8;
    s->pixelsPerUnit = 100;
    eng::SpriteLibrary::Get().Add(s);
    AnimationsStorage::AddSprite(s);
  }

  static int Layer(const char* name) { return eng::LayerMask::NameToLayer(name); }

  // A static box (ground, a wall) on the "Static" layer.
  eng::SceneObject* StaticBox(const char* name, eng::Vec2 centre, eng::Vec2 size) {
    eng::SceneObject* o = eng::SceneObject::Create(name);
    o->SetLayer(Layer("Static"));
    o->transform().SetPosition(eng::Vec3(centre, 0));
    o->AddComponent<eng::BoxCollider>()->size = size;
    return o;
  }
  eng::SceneObject* Trigger(const char* name, eng::Vec2 centre, eng::Vec2 size) {
    eng::SceneObject* o = StaticBox(name, centre, size);
    o->SetLayer(0);
    o->GetComponent<eng::BoxCollider>()->isTrigger = true;
    return o;
  }
  // A round critter with a body; `tag` and `layer` as a level gives them.
  Critter* MakeCritter(eng::Vec2 at, const char* tag = "Untagged", const char* layer = "Default", float mass = 1) {
    eng::SceneObject* o = eng::SceneObject::Create("critter");
    eng::SceneObject::Create("critter", o);  // its main child
    o->SetTag(tag);
    o->SetLayer(Layer(layer));
    o->transform().SetPosition(eng::Vec3(at, 0));
    o->AddComponent<eng::CircleCollider>()->radius = 0.38f;
    auto* body = o->AddComponent<eng::RigidBody>();
    body->SetMass(mass);
    body->SetGravityScale(0);  // it stays where the test puts it
    auto* critter = o->AddComponent<Critter>();
    critter->InitMainChild();
    return critter;
  }

  CannonController* MakeCannon(eng::Vec2 at, float scaleX = 1) {
    eng::SceneObject* o = eng::Instantiate("level/cannon", eng::Vec3(at, 0));
    EXPECT_TRUE(o);
    if (!o) return nullptr;
    o->transform().SetLocalScale({scaleX, 1, 1});
    auto* cannon = o->GetComponent<CannonController>();
    cannon->canControl = true;
    return cannon;
  }

  // A bomb as the cannon makes it: set up, allowed to light, flying with `velocity`.
  CannonBallController* FiredBomb(eng::Vec2 at, eng::Vec2 velocity = {}) {
    eng::SceneObject* o = eng::Instantiate("level/cannonBall", eng::Vec3(at, 0));
    EXPECT_TRUE(o);
    if (!o) return nullptr;
    auto* bomb = o->GetComponent<CannonBallController>();
    bomb->sleepWhenStart = false;
    bomb->InitBomb();
    bomb->GetBombRigidBody()->SetUseAutoMass(false);
    bomb->CanBeIgnited();
    bomb->MakeBombLive();
    bomb->GetBombRigidBody()->SetVelocity(velocity);
    return bomb;
  }

  // Bombs set up since the level started (each takes the next bomb drawing order).
  static int BombsMade() {
    return (CannonBallController::order - CannonBallController::kLevelStartOrder) / CannonBallController::kOrderStep;
  }

  int Posted(std::string_view name) const {
    const auto& counts = NotificationCenter::getI().postCounts();
    auto it = counts.find(name);
    return it == counts.end() ? 0 : it->second;
  }

  eng::Vec2 ScreenOf(eng::Vec2 world) const { return camera->WorldToScreen(world); }

  eng::Camera* camera = nullptr;
  LevelController* level = nullptr;

 private:
  testing_support::TempDir dir_;
};

}  // namespace game::level_test
