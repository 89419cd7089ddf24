#pragma once
// The game on its built content, headless, with scripted platform services, for the menus'
// scene tests: the first scene boots the game and opens the main menu, and a test walks on from
// there as a player would. The content is a mirror of the built content (hard links), with
// stand-in level scenes for the rooms whose levels are still to come, so that which rooms and
// levels "ship" is the test's choice.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/input/input_event.h"
#include "engine/ui/button.h"
#include "game/core/game_manager.h"
#include "game/core/init_game.h"
#include "platform/analytics.h"
#include "platform/scripted_game_service.h"

namespace eng {
class Engine;
class PreferencesStore;
class SceneObject;
}  // namespace eng

namespace menus_testing {

class MenusTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The game's start: the first scene, the start-up and the main menu's first frames.
  void StartGame();
  eng::Engine& engine() { return *engine_; }
  eng::PreferencesStore& prefs();
  game::GameManager& manager() { return game::GameManager::Instance(); }
  void Frames(int n);
  void Seconds(double s);
  // Runs frames until the scene is active and its first frames ran (false after `maxSeconds`).
  bool WaitForScene(const std::string& name, double maxSeconds = 5);

  // Active objects by name, and their components.
  static eng::SceneObject* Find(const std::string& name);
  template <class T> static T* FindComponent(const std::string& objectName);
  // Presses an interface button by its object's name, as a click would.
  static bool Click(const std::string& buttonName);
  // A left click (down, then up a frame later) at a window point.
  void ClickAt(eng::Vec2 screen);
  void PressKey(eng::Key key);

  size_t EventCount(const std::string& name) const;
  // The parameters of the last event of that name (null when none).
  nlohmann::json LastEvent(const std::string& name) const;
  double GameTime() const;
  // How many interface clicks have been played.
  size_t ClickSounds() const;

  // Puts a stand-in scene (one empty object) into the content for this test, or takes one out.
  void ShipScene(const std::string& name);
  void UnshipScene(const std::string& name);

  platform::ScriptedGameService* gameService = nullptr;
  std::vector<std::string> openedLinks;
  // The mirror of the built content the tests run on.
  static std::filesystem::path ContentRoot();

 private:
  std::unique_ptr<eng::Engine> engine_;
  std::vector<std::filesystem::path> shipped_;
  std::vector<std::pair<std::filesystem::path, std::filesystem::path>> unshipped_;  // (moved away, original)
};

template <class T> T* MenusTest::FindComponent(const std::string& objectName) {
  eng::SceneObject* o = Find(objectName);
  return o ? o->GetComponent<T>() : nullptr;
}

}  // namespace menus_testing
