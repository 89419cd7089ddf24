/*
 * Builds a small level as scene JSON, loads it into a running engine and drives it with injected
 * input. SetUp must come first: it restarts the engine on content holding the HUD, win panel and
 * pause menu templates. LoadLevel then writes the scene into the same content directory, stores
 * the room and level numbers and switches to it, and may be called again in one test. The level
 * controller found there leads to the HUD and the cannon, while monsters and the win panel are
 * looked up in the world by tag or type.
 */
#include "game/level/level_fixture.h"

#include "engine/scene/reflection.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/event_system.h"
#include "platform/analytics.h"

namespace game_testing {

// Scene JSON creates this component by its type name, so the registered name has to match the
// "type" strings written in LevelSceneJson.
TC_REGISTER_COMPONENT(StandInMonster) { t.Method("Die", &StandInMonster::Die); }
TC_REGISTER_COMPONENT(StandInWinPanel) {}

// Only posts the death: the method itself neither destroys nor deactivates the object, so a second
// call posts a second death.
void StandInMonster::Die() {
  game::NotificationCenter::getI().postNotification(game::Constants::MONSTER_DEAD_NOTIFY, &gameObject());
}

// Takes the same clock that GameTime() reads, so the two can be compared. Until Awake has run,
// createdAt keeps its -1.
void StandInWinPanel::Awake() { createdAt = eng::Engine::Get().time().time; }

namespace {

// The ids serve the refs inside this template. The fader covers the screen, so its image has
// raycastTarget off; otherwise it could take the clicks meant for the button. The touch area is a
// child stretched over the pause picture: its image is invisible (alpha 0) yet is what the Button
// has for its clicks, and it can be scaled without changing the picture.
const char* kHud = R"({"object": {
  "id": "hud", "name": "LevelUI",
  "components": [
    {"type": "Canvas", "sortOrder": 100},
    {"type": "SoundSource", "group": "UI"},
    {"type": "LevelUIController",
     "fader": {"ref": "fader", "component": "SoftMask"},
     "pauseButton": {"ref": "pause", "component": "Image"},
     "touchAreaOfPauseButton": {"ref": "touch", "component": "RectTransform"},
     "timerOfStartBossLevel": {"ref": "timer", "component": "Text"},
     "healthBarParent": {"ref": "bar", "component": "RectTransform"},
     "healthBar": {"ref": "fill", "component": "Image"},
     "audioSourceLevelUI": {"ref": "hud", "component": "SoundSource"},
     "countdownUsual": {"clip": "sounds/countdownStep"},
     "countdownFinal": {"clip": "sounds/countdownGo"}}],
  "children": [
    {"id": "fader", "name": "Fader", "components": [
      {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
      {"type": "Image", "color": [0, 0, 0, 1], "raycastTarget": false},
      {"type": "SoftMask", "mode": "Alpha", "cutOff": 0}]},
    {"id": "pause", "name": "PauseButton", "components": [
      {"type": "RectTransform", "anchorMin": [1, 1], "anchorMax": [1, 1], "anchoredPosition": [-60, -60], "sizeDelta": [80, 80]},
      {"type": "Image", "color": [1, 1, 1, 1]}],
     "children": [
      {"id": "touch", "name": "PauseTouchArea", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
        {"type": "Image", "color": [1, 1, 1, 0]},
        {"type": "Button", "onClick": [{"target": {"ref": "hud"}, "method": "PausePressed"}]}]}]},
    {"id": "timer", "name": "Timer", "components": [
      {"type": "RectTransform", "sizeDelta": [200, 200]},
      {"type": "Text", "fontSize": 120, "alignment": "MiddleCenter"}]},
    {"id": "bar", "name": "HealthBar", "components": [
      {"type": "RectTransform", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "anchoredPosition": [0, -50], "sizeDelta": [400, 30]}],
     "children": [
      {"id": "fill", "name": "Fill", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
        {"type": "Image", "color": [1, 0, 0, 1]}]}]}]}})";

const char* kWinPanel = R"({"object": {"name": "WinPanel", "components": [{"type": "StandInWinPanel"}]}})";

// Sort order 200 puts the menu above the HUD, whose canvas has 100.
const char* kPauseMenu = R"({"object": {
  "id": "menu", "name": "PauseMenu",
  "components": [{"type": "Canvas", "sortOrder": 200},
    {"type": "PanelBase", "parentForMove": {"ref": "body", "component": "RectTransform"}, "shouldDropDown": true,
     "shouldBeDestroyedWhenDropUp": true}],
  "children": [
    {"id": "body", "name": "Body", "components": [
      {"type": "RectTransform", "sizeDelta": [600, 400]},
      {"type": "Image", "color": [0.2, 0.1, 0.3, 1]}]}]}})";

}  // namespace

// Paths are relative to the content directory. A scene names a template without its folder and
// suffix: "test/hud" stands for templates/test/hud.json. The method is virtual, so a derived
// fixture can add files; it should keep these, since LevelSceneJson refers to the templates.
std::vector<std::pair<std::string, std::string>> LevelTest::ExtraContent() const {
  return {{"templates/test/hud.json", kHud}, {"templates/test/winPanel.json", kWinPanel},
          {"templates/test/pauseMenu.json", kPauseMenu},
          {"scenes/_levelSelector.json", SceneJson("_levelSelector")},
          {"scenes/_mainMenu.json", SceneJson("_mainMenu")}};
}

// The content has to be complete before StartEngine, because the engine is started on the
// directory that MakeContent fills. The engine held until then is released first, so the old and
// the new one don't exist side by side.
void LevelTest::SetUp() {
  GameTest::SetUp();
  // Set ahead of the new start, so that a sign-in during start-up already gets this answer.
  gameService->signInResult = platform::SignInResult::Failure;
  engine_.reset();
  StartEngine(MakeContent(dir_, ExtraContent()));
  // Clicks reach the interface as in the game.
  engine().AddSystem(std::make_unique<eng::UiEventSystem>());
  StartFromFirstScene();
  Frames(2);
}

// Depends on the options alone, so a test can inspect the text without an engine. Objects are
// listed in a fixed order: camera, controller, cannon, monsters, boxes, sky, then the extras.
std::string LevelTest::LevelSceneJson(const LevelOptions& o) {
  using nlohmann::json;
  json objects = json::array();
  // The explicit json::array keeps a list of one component an array; with bare braces the library
  // could take a single element for the list itself.
  objects.push_back({{"name", "Main Camera"}, {"tag", "MainCamera"}, {"components", json::array({{{"type", "Camera"}, {"orthographicSize", 5}}})}});

  // The refs to levelAS, ambientAS, fireAS and preBossAS point at the child objects made below, so
  // the ids must stay the same in both places.
  json lc = {{"type", "LevelController"},
             {"levelUITemplate", {{"template", "test/hud"}}},
             {"winPanelTemplate", {{"template", "test/winPanel"}}},
             {"bombs2Sculls", 5}, {"bombs3Sculls", 3}, {"bombsMedal", 1},
             {"moonTime", 2}, {"sunTime", 2}, {"delayBeforeBackLight", 1.5}, {"backLightTime", 1},
             {"tutorialLevel", o.tutorial}, {"bossLevel", o.boss}, {"eliminatorLevel", o.eliminator},
             {"rateMeLevel", o.rateMe},
             {"levelControllerAS", {{"ref", "levelAS"}, {"component", "SoundSource"}}},
             {"ambientAS", {{"ref", "ambientAS"}, {"component", "SoundSource"}}},
             {"fireAS", {{"ref", "fireAS"}, {"component", "SoundSource"}}},
             {"preBossMusicAS", {{"ref", "preBossAS"}, {"component", "SoundSource"}}},
             {"winKoko", {{"clip", "sounds/winKoko"}}},
             {"night_1_ambient_clip", {{"clip", "sounds/ambientNight1"}}},
             {"rain_ambient_clip", {{"clip", "sounds/ambientRain"}}}};
  // Without the option the key is absent altogether, not null.
  if (o.pauseMenu) lc["pauseMenuTemplateAll"] = {{"template", "test/pauseMenu"}};
  // Applied after the defaults, so a test can replace a field as well as add one. A value is
  // replaced whole: an object given here is not merged with the default one.
  for (auto it = o.levelFields.begin(); it != o.levelFields.end(); ++it) lc[it.key()] = it.value();
  json sources = json::array();
  // The volumes differ so that a test can tell the sources apart; the sound tests expect 0.7 for
  // the ambience and 0.6 for the fire. Only levelAS does not loop.
  for (auto [id, volume] : {std::pair<const char*, double>{"levelAS", 0.9}, {"ambientAS", 0.7}, {"fireAS", 0.6}, {"preBossAS", 1.0}})
    sources.push_back({{"id", id}, {"name", id}, {"components", json::array({{{"type", "SoundSource"}, {"volume", volume}, {"loop", std::string(id) != "levelAS"}}})}});
  objects.push_back({{"id", "level"}, {"name", "LevelController"}, {"components", json::array({lc})}, {"children", sources}});

  if (o.cannon)
    objects.push_back({{"name", "cannon"}, {"tag", "Cannon"}, {"position", {-5, -2}},
                       {"components", json::array({{{"type", "CannonController"}}})}});
  // Names count from 1 and positions from 0: with two monsters, "green (1)" stands at x 0 and
  // "green (2)" at x 1. Tests refer to these names.
  for (int i = 0; i < o.monsters; ++i)
    objects.push_back({{"name", "green (" + std::to_string(i + 1) + ")"}, {"tag", "Monster"}, {"position", {i, 0}},
                       {"components", json::array({{{"type", "StandInMonster"}}})}});
  for (int i = 0; i < o.boxes; ++i) objects.push_back({{"name", "box (" + std::to_string(i + 1) + ")"}, {"tag", "MonstersBox"}});
  if (o.sky) {
    // A null tag leaves the key out, as for the two Sky layers, which are told apart by name only.
    auto layer = [](const char* name, const char* tag, const char* sortingLayer) {
      json obj = {{"name", name}, {"components", json::array({{{"type", "SpriteRenderer"}, {"sortingLayer", sortingLayer}}})}};
      if (tag) obj["tag"] = tag;
      return obj;
    };
    objects.push_back(layer("back_night", "BackNight", "Default"));
    objects.push_back(layer("back_day", "BackDay", "Default"));
    objects.push_back(layer("Sky_night", nullptr, "Moon"));
    objects.push_back(layer("Sky_day", nullptr, "Moon"));
    objects.push_back({{"name", "theMoon"}, {"position", {-5, 3}}, {"components", json::array({{{"type", "SpriteRenderer"}}})}});
    objects.push_back({{"name", "theSun"}, {"position", {5, -3}}, {"components", json::array({{{"type", "SpriteRenderer"}}})}});
    // The sun starts at (5, -3) and its end point lies higher, at (4, 3); the moon starts at (-5,
    // 3) and its end point lies lower, at (-6, -4).
    objects.push_back({{"name", "EndPointForTheSun"}, {"position", {4, 3}}});
    objects.push_back({{"name", "EndPointForTheMoon"}, {"position", {-6, -4}}});
  }
  for (const auto& extra : o.extraObjects) objects.push_back(extra);
  return json({{"scene", o.scene}, {"objects", objects}}).dump(1);
}

// Writing to the scene's own path replaces an earlier level of the same name, which lets one test
// load several variants in turn.
void LevelTest::LoadLevel(const LevelOptions& options) {
  dir_.Write("content/scenes/" + options.scene + ".json", LevelSceneJson(options));
  auto dash = options.scene.find('-');
  // "1-20" stores room 1 and level 20, before the load so that the level can read them as it
  // starts. A name without a dash leaves both numbers as they were; one with a dash needs digits
  // on both sides, or std::stoi throws.
  if (dash != std::string::npos) {
    prefs().SetInt("currentRoom", std::stoi(options.scene.substr(0, dash)));
    prefs().SetInt("currentLevelKey", std::stoi(options.scene.substr(dash + 1)));
  }
  engine().scenes().LoadScene(options.scene);
  Frames(1);
  // A failed ASSERT returns from LoadLevel only; the calling test carries on.
  ASSERT_EQ(engine().scenes().ActiveSceneName(), options.scene);
  ASSERT_NE(level(), nullptr) << "the level controller publishes itself";
}

std::vector<StandInMonster*> LevelTest::Monsters() const {
  std::vector<StandInMonster*> out;
  for (eng::SceneObject* o : eng::FindObjectsWithTag("Monster"))
    if (auto* m = o->GetComponent<StandInMonster>()) out.push_back(m);
  return out;
}

// The list is taken once, before the first death, so what listeners do to the scene doesn't shift
// the indexes. An n above the number of monsters kills those there are.
void LevelTest::KillMonsters(int n) {
  auto monsters = Monsters();
  for (int i = 0; i < n && i < static_cast<int>(monsters.size()); ++i) monsters[i]->Die();
}

StandInWinPanel* LevelTest::WinPanel() const { return eng::Engine::Get().world().FindObjectOfType<StandInWinPanel>(); }

// Press and release are injected a frame apart, so they are handled in separate frames. The last
// frame handles the release before the method returns; a click therefore costs two frames of game
// time, which matters to tests that count frames.
void LevelTest::Click(eng::Vec2 screen) {
  engine().InjectInput({.type = eng::InputEvent::MouseMove, .position = screen});
  engine().InjectInput({.type = eng::InputEvent::MouseDown, .button = 0, .position = screen});
  Frames(1);
  engine().InjectInput({.type = eng::InputEvent::MouseUp, .button = 0, .position = screen});
  Frames(1);
}

// The key is released again, so that a further call counts as a new press. Takes two frames, like
// Click.
void LevelTest::PressEscape() {
  engine().InjectInput({.type = eng::InputEvent::KeyDown, .key = eng::Key::Escape});
  Frames(1);
  engine().InjectInput({.type = eng::InputEvent::KeyUp, .key = eng::Key::Escape});
  Frames(1);
}

// Adds the comparison as 0 or 1. It counts what the shared analytics object holds, not just what
// was sent since the last LoadLevel.
size_t LevelTest::AnalyticsCount(const std::string& name) const {
  size_t n = 0;
  for (const auto& e : platform::Analytics::Get().events()) n += e.name == name;
  return n;
}

}  // namespace game_testing
