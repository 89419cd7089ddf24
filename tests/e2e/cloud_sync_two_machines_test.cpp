// Two machines (two data folders) whose cloud folder is the same synced folder: progress made on
// the first reaches the second through the root's synchronisation once the player answers the
// one question yes, and flows on silently after that. The game runs on its real content with
// the local game service, the in-game question and the player's store on disk.
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/base/log.h"
#include "engine/render/device_facts.h"
#include "engine/render/sprite_sheet.h"
#include "engine/scene/engine.h"
#include "engine/storage/sqlite_preferences_store.h"
#include "engine/ui/button.h"
#include "game/core/core_fixture.h"
#include "game/core/game_manager.h"
#include "game/core/init_game.h"
#include "game/ui/native_dialog_panel.h"
#include "platform/local_game_service.h"
#include "platform/saved_game_folder.h"
#include "platform/services.h"
#include "support/engine_fixture.h"

namespace {

namespace fs = std::filesystem;
using game::GameManager;
using game::InitGame;
using testing_support::TempDir;

// One run of the game on a data folder: the first scene, the start-up with its sign-in, and
// whatever the test does, then the store is saved and everything goes as at the end of a run.
class Machine {
 public:
  Machine(const fs::path& dataDir) {
    game_testing::ResetGameSingletons();
    eng::Log::Reset();
    eng::Log::SetStderrLevel(eng::LogLevel::Error);
    eng::DeviceFacts facts;
    facts.screenWidth = 1280;
    facts.screenHeight = 720;
    facts.displayWidth = 1920;
    facts.displayHeight = 1080;
    facts.maxTextureSize = 2048;  // a low device: the start-up skips the big sprite sheets
    facts.systemLanguage = "English";
    eng::DeviceFacts::Override(facts);
    engine_ = std::make_unique<eng::Engine>(eng::EngineOptions{.headless = true, .contentRoot = TC_CONTENT_DIR});
    // The small sheets, as the game wires them on a low device: the question is drawn from them.
    eng::SpriteLibrary::Get().AddNumberedSheets("atlasSD-", 10);
    engine_->SetPrefs(eng::SqlitePreferencesStore::Open(dataDir / "prefs.sqlite"));
    service_ = new platform::LocalGameService(dataDir);
    platform::Services::SetGameService(std::unique_ptr<platform::GameService>(service_));
    platform::Services::SetDialog(std::make_unique<game::InGameDialogPresenter>());
    engine_->scenes().LoadScene(0);
    engine_->RunFrames(10);
  }
  ~Machine() {
    engine_->prefs().Save();
    platform::Services::Reset();
    engine_.reset();
    eng::SpriteLibrary::Reset();
    game_testing::ResetGameSingletons();
  }
  eng::PreferencesStore& prefs() { return engine_->prefs(); }
  void Frames(int n) { engine_->RunFrames(n); }
  // The question's button, pressed as a player would.
  bool Press(const char* button) {
    eng::SceneObject* o = eng::FindObject(button);
    auto* b = o ? o->GetComponent<eng::Button>() : nullptr;
    if (!b) return false;
    b->Click();
    return true;
  }
  platform::LocalGameService& service() { return *service_; }

 private:
  std::unique_ptr<eng::Engine> engine_;
  platform::LocalGameService* service_;
};

std::string CloudText(const fs::path& cloud) {
  platform::SavedGameFile file;
  platform::SavedGameFolder folder(cloud);
  if (folder.Read("qbxsave", file, nullptr) != platform::SavedGameFolder::ReadResult::Ok) return "";
  return {file.data.begin(), file.data.end()};
}

TEST(CloudSyncTwoMachines, ProgressOfTheFirstReachesTheSecondAfterOneYes) {
  TempDir dir;
  fs::path cloud = dir.path() / "Sync" / "tumbo";
  std::string settings = R"({"cloudDir": ")" + cloud.string() + R"("})";
  dir.Write("first/game-service.json", settings);
  dir.Write("second/game-service.json", settings);

  {  // The first machine: its first start gives the fresh account its first copy; then it plays.
    Machine first(dir.path() / "first");
    ASSERT_TRUE(first.service().IsSignedIn());
    EXPECT_TRUE(eng::Log::Contains("no message about cloud progress"));
    GameManager& gm = GameManager::Instance();
    gm.SetSyncedInt("c1-1", 5);
    gm.SetSyncedInt("c1-2", 3);
    gm.SetSyncedInt("c1-3", 1);
    // The win panel closes: the dictionary is stored and the cloud synchronised.
    gm.HandleCloudBombsSync(true);
    first.Frames(5);
    EXPECT_TRUE(eng::Log::Contains("success writing save file"));
  }
  std::string afterFirst = CloudText(cloud);
  EXPECT_NE(afterFirst.find("c1-1#5$c1-2#3$c1-3#1$"), std::string::npos) << afterFirst;

  {  // The second machine starts fresh: its synchronisation finds other progress and asks.
    Machine second(dir.path() / "second");
    EXPECT_EQ(eng::Log::Count("show message about cloud progress"), 1u);
    ASSERT_TRUE(game::NativeDialogPanel::Instance);
    EXPECT_EQ(second.prefs().GetInt("c1-1"), 1) << "nothing is taken before the answer";
    // The room selector would synchronise again as it starts; the question stays the one.
    InitGame::SyncCloud();
    second.Frames(5);
    EXPECT_EQ(eng::Log::Count("show message about cloud progress"), 1u);

    ASSERT_TRUE(second.Press("YesButton"));
    second.Frames(3);
    EXPECT_FALSE(game::NativeDialogPanel::Instance);
    EXPECT_EQ(second.prefs().GetInt("c1-1"), 5);
    EXPECT_EQ(second.prefs().GetInt("c1-2"), 3);
    EXPECT_EQ(second.prefs().GetInt("c1-3"), 1);
    EXPECT_EQ(second.prefs().GetInt("SPECIAL_ICLOUD_KEY"), 1);
    EXPECT_NE(second.prefs().GetString("ICLOUD_SAVES_KEY").find("c1-1#5$"), std::string::npos);
    const auto& counts = game::NotificationCenter::getI().postCounts();
    EXPECT_EQ(counts.count("ICLOUD_CHANGED_NOTIFY") ? counts.at("ICLOUD_CHANGED_NOTIFY") : 0, 1);

    // Progress made here now flows back without a question.
    GameManager::Instance().SetSyncedInt("c1-3", 4);
    GameManager::Instance().HandleCloudBombsSync(true);
    second.Frames(5);
  }
  EXPECT_NE(CloudText(cloud).find("c1-3#4$"), std::string::npos);

  {  // Back on the first machine, a later start merges it silently.
    Machine first(dir.path() / "first");
    EXPECT_EQ(eng::Log::Count("show message about cloud progress"), 0u);
    EXPECT_EQ(first.prefs().GetInt("c1-1"), 5);
    EXPECT_EQ(first.prefs().GetInt("c1-3"), 4);
  }
}

TEST(CloudSyncTwoMachines, NoKeepsTheSecondMachinesProgressAndItsSwitchStaysOff) {
  TempDir dir;
  fs::path cloud = dir.path() / "cloud";
  std::string settings = R"({"cloudDir": ")" + cloud.string() + R"("})";
  dir.Write("first/game-service.json", settings);
  dir.Write("second/game-service.json", settings);
  {
    Machine first(dir.path() / "first");
    GameManager::Instance().SetSyncedInt("room_2", 1);
    GameManager::Instance().HandleCloudBombsSync(true);
    first.Frames(5);
  }
  {
    Machine second(dir.path() / "second");
    ASSERT_TRUE(second.Press("NoButton"));
    second.Frames(2);
    EXPECT_EQ(second.prefs().GetInt("CAN_SEND_ICLOUD_KEY"), 0);
    EXPECT_FALSE(second.prefs().HasKey("room_2"));
  }
  {
    Machine second(dir.path() / "second");
    EXPECT_EQ(eng::Log::Count("show message about cloud progress"), 0u) << "off until the player turns it on";
    EXPECT_FALSE(second.prefs().HasKey("room_2"));
  }
  EXPECT_NE(CloudText(cloud).find("room_2#1$"), std::string::npos) << "the cloud copy is not touched";
}

}  // namespace
