#pragma once
// A level scene played on the game's own built content: the root and manager of a real start,
// the shipped templates (level controller, HUD, win panel, cannon, monsters, ground), the
// standard sprite sheets, the interface's pointer events, scripted platform services and an
// in-memory store; headless, on the test clock.
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/input/input_event.h"
#include "engine/input/scripted_input.h"
#include "engine/render/sprite_sheet.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "game/core/core_fixture.h"
#include "game/level/level_controller.h"
#include "game/ui/win_panel_controller.h"
#include "platform/analytics.h"

namespace e2e {

using nlohmann::json;

struct SceneOptions {
  std::string name = "1-1";
  json levelFields = json::object();  // overrides of the level controller
  json monsters = json::array({{{"template", "monsters/green"}, {"name", "green (1)"}, {"position", {-2.6, -2.95}}}});
  json extra = json::array();
};

// The shipped level controller, a cannon on the left, monsters, a floor of ground tiles, the
// night and day layers, the moon, the sun and their end points.
inline std::string LevelSceneJson(const SceneOptions& o) {
  json objects = json::array();
  objects.push_back({{"name", "Main Camera"}, {"tag", "MainCamera"}, {"position", {0, 0, -10}},
                     {"components", json::array({{{"type", "Camera"}, {"orthographicSize", 4.61}}})}});
  json lc = {{"type", "LevelController"}};
  lc.update(o.levelFields);
  objects.push_back({{"template", "level/levelController"}, {"components", json::array({lc})}});
  objects.push_back({{"template", "level/cannon"}, {"position", {-6, -3.03}}});
  for (const auto& m : o.monsters) objects.push_back(m);
  for (float x : {-6.0f, -2.0f, 2.0f, 6.0f})
    objects.push_back({{"template", x == -2.0f || x == 6.0f ? "building/ground2" : "building/ground"}, {"position", {x, -3.8}}});
  auto layer = [](const char* name, const char* tag, const char* sprite, const char* sortingLayer) {
    json o = {{"name", name}, {"components", json::array({{{"type", "SpriteRenderer"}, {"sprite", {{"sprite", sprite}}},
                                                            {"sortingLayer", sortingLayer}, {"order", -100}}})}};
    if (tag) o["tag"] = tag;
    return o;
  };
  objects.push_back(layer("Sky_day", nullptr, "sun_staticMovieClip", "Moon"));
  objects.push_back(layer("Sky_night", nullptr, "moon_staticMovieClip", "Moon"));
  objects.push_back(layer("back_day", "BackDay", "ground_staticMovieClip", "Default"));
  objects.push_back(layer("back_night", "BackNight", "ground2_staticMovieClip", "Default"));
  objects.push_back({{"name", "theMoon"}, {"position", {-5, 3}},
                     {"components", json::array({{{"type", "SpriteRenderer"}, {"sprite", {{"sprite", "moon_staticMovieClip"}}}}})}});
  objects.push_back({{"name", "theSun"}, {"position", {5, -4}},
                     {"components", json::array({{{"type", "SpriteRenderer"}, {"sprite", {{"sprite", "sun_staticMovieClip"}}}}})}});
  objects.push_back({{"name", "EndPointForTheSun"}, {"position", {4.5, 2.8}}});
  objects.push_back({{"name", "EndPointForTheMoon"}, {"position", {-6.5, -5}}});
  for (const auto& e : o.extra) objects.push_back(e);
  return json({{"scene", o.name}, {"objects", objects}}).dump(1);
}

class LevelScene : public game_testing::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    gameService->signInResult = platform::SignInResult::Failure;
    engine_.reset();
    eng::SpriteLibrary::Reset();
    StartEngine(TC_CONTENT_DIR);
    engine().AddSystem(std::make_unique<eng::UiEventSystem>());
    eng::SpriteLibrary::Get().AddNumberedSheets("atlasSD-", 10);
    StartFromFirstScene();
    Frames(2);
  }
  void TearDown() override {
    GameTest::TearDown();
    eng::SpriteLibrary::Reset();
  }

  // Loads the level from a scene file, as a level started from the command line; returns the
  // game time of its first frame.
  double Load(const SceneOptions& o = {}) {
    auto file = dir_.Write(o.name + ".json", LevelSceneJson(o));
    engine().scenes().LoadSceneFile(file);
    Frames(1);
    EXPECT_EQ(engine().scenes().ActiveSceneName(), o.name);
    EXPECT_NE(level(), nullptr);
    return Now();
  }
  // Input from a script, its times counted from now.
  void Script(json events) {
    double at = engine().time().realtime;
    for (auto& e : events) e["t"] = e["t"].get<double>() + at;
    engine().AddInputSource(eng::ScriptedInput::FromJson(events, "test script"));
  }

  game::LevelController* level() const { return game::LevelController::levelController.Get(); }
  game::WinPanelController* panel() const { return eng::Engine::Get().world().FindObjectOfType<game::WinPanelController>(); }
  double Now() { return engine().time().time; }
  template <class F> bool RunUntil(F condition, double maxSeconds) {
    for (int i = 0; i < static_cast<int>(maxSeconds * 60); ++i) {
      if (condition()) return true;
      Frames(1);
    }
    return condition();
  }
  // A left click at the centre of a visible interface element.
  void ClickOn(const std::string& name) {
    auto at = eng::UiEventSystem::LocateElement(name);
    ASSERT_TRUE(at) << name << " is not on screen";
    engine().InjectInput({.type = eng::InputEvent::MouseMove, .position = *at});
    engine().InjectInput({.type = eng::InputEvent::MouseDown, .button = 0, .position = *at});
    Frames(1);
    engine().InjectInput({.type = eng::InputEvent::MouseUp, .button = 0, .position = *at});
    Frames(1);
  }
  void ClickAt(eng::Vec2 screen) {
    engine().InjectInput({.type = eng::InputEvent::MouseMove, .position = screen});
    engine().InjectInput({.type = eng::InputEvent::MouseDown, .button = 0, .position = screen});
    Frames(1);
    engine().InjectInput({.type = eng::InputEvent::MouseUp, .button = 0, .position = screen});
    Frames(1);
  }
  bool Visible(const char* name) { return eng::FindObject(name) != nullptr; }
  size_t Events(const std::string& name) {
    size_t n = 0;
    for (const auto& e : platform::Analytics::Get().events()) n += e.name == name;
    return n;
  }

  testing_support::TempDir dir_;
};

}  // namespace e2e
