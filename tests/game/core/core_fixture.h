#pragma once
// A headless engine on the game's own data files (scenes, tables, localization, mixer), with
// every game singleton fresh and scripted platform services: a scripted game service, a remote
// configuration that answers "default", a recording dialog and analytics.
#include <memory>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/render/device_facts.h"
#include "engine/scene/scene_object.h"
#include "game/animation/animations_storage.h"
#include "game/core/constants.h"
#include "game/core/game_manager.h"
#include "game/core/init_game.h"
#include "game/core/level_controller_base.h"
#include "game/core/notification_center.h"
#include "game/core/scene_relay_controller.h"
#include "game/core/reset_for_tests.h"
#include "game/core/screen_links.h"
#include "game/services/achievements_controller.h"
#include "game/services/localization.h"
#include "platform/analytics.h"
#include "platform/dialog.h"
#include "platform/profile.h"
#include "platform/remote_config.h"
#include "platform/scripted_game_service.h"
#include "platform/services.h"
#include "support/engine_fixture.h"

namespace game_testing {

inline std::filesystem::path SourceContent() { return std::filesystem::path(TC_SOURCE_DIR) / "content"; }

// Every game-wide singleton back to a fresh process.
inline void ResetGameSingletons() {
  game::ResetGameCoreForTests();
  platform::Services::Reset();
  platform::Profile::Reset();
  eng::DeviceFacts::ClearOverride();
}

class GameTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    ResetGameSingletons();
    StartEngine(SourceContent());
    eng::DeviceFacts facts;
    facts.screenWidth = 1280;
    facts.screenHeight = 720;
    facts.displayWidth = 1920;
    facts.displayHeight = 1080;
    facts.maxTextureSize = 16384;
    facts.systemLanguage = "English";
    facts.appVersion = "1.2.3";
    eng::DeviceFacts::Override(facts);
    auto service = std::make_unique<platform::ScriptedGameService>();
    gameService = service.get();
    platform::Services::SetGameService(std::move(service));
    auto config = std::make_unique<platform::ScriptedRemoteConfig>();
    remoteConfig = config.get();
    platform::RemoteConfig::Install(std::move(config));
    auto dialog = std::make_unique<platform::RecordingDialogPresenter>();
    dialogs = dialog.get();
    platform::Services::SetDialog(std::move(dialog));
  }
  void TearDown() override {
    engine_.reset();
    ResetGameSingletons();
  }

  eng::PreferencesStore& prefs() { return engine().prefs(); }
  game::GameManager& manager() { return game::GameManager::Instance(); }

  // The first scene, loaded as a run starts, and its first frame.
  void StartFromFirstScene() {
    engine().scenes().LoadScene(0);
    Frames(1);
  }

  // The log lines, in order, that contain one of the fragments.
  std::vector<std::string> LogLinesWith(const std::vector<std::string>& fragments) const {
    std::vector<std::string> out;
    for (const auto& l : eng::Log::Lines())
      for (const auto& f : fragments)
        if (l.text.find(f) != std::string::npos) {
          out.push_back(l.text);
          break;
        }
    return out;
  }

  platform::ScriptedGameService* gameService = nullptr;
  platform::ScriptedRemoteConfig* remoteConfig = nullptr;
  platform::RecordingDialogPresenter* dialogs = nullptr;
};

// A running level for the progress and root tests: publishes itself when created and counts
// what the manager and the root ask of it. Scenes name it "TestLevel".
class TestLevel : public game::LevelControllerBase {
 public:
  void Awake() override { levelController = this; }
  void SleepPauseMenu() override { ++sleeps; }
  void ThanksForRating() override { ++thanks; }
  void ActionAfterLevelOpens() override { ++opened; }
  int sleeps = 0, thanks = 0, opened = 0;
};

// Makes a level controller in the current scene and publishes it as the running one.
inline TestLevel* MakeRunningLevel() {
  auto* obj = eng::SceneObject::Create("LevelController");
  auto* level = obj->AddComponent<TestLevel>();
  game::LevelControllerBase::levelController = level;
  return level;
}

// A content folder with the game's data files and the extra scenes a test needs.
inline std::filesystem::path MakeContent(const testing_support::TempDir& dir,
                                         const std::vector<std::pair<std::string, std::string>>& extraFiles = {}) {
  namespace fs = std::filesystem;
  fs::path root = dir.path() / "content";
  fs::create_directories(root);
  for (const char* file : {"project.json", "mixer.json"})
    if (fs::exists(SourceContent() / file)) fs::copy_file(SourceContent() / file, root / file);
  for (const char* folder : {"scenes", "tables", "localization"})
    if (fs::exists(SourceContent() / folder))
      fs::copy(SourceContent() / folder, root / folder, fs::copy_options::recursive);
  for (const auto& [name, text] : extraFiles) dir.Write("content/" + name, text);
  return root;
}

// A scene with one empty object, or with the objects given as JSON.
inline std::string SceneJson(const std::string& name, const std::string& objects = R"([{"name": "Thing"}])") {
  return R"({"scene": ")" + name + R"(", "objects": )" + objects + "}";
}

}  // namespace game_testing
