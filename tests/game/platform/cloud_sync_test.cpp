// A synchronisation from the trigger to the write-back, with a scripted game service: the one
// question, its answers, the merge, and what is written back; the failures on the way.
#include <string>

#include "game/core/core_fixture.h"
#include "game/core/utils.h"

namespace game_testing {
namespace {

using game::Constants;
using game::GameManager;
using game::InitGame;

// The scripted service keys savedGames, opens and deletes by this name, so the tests compare its
// records with exactly this string.
const char* kSave = "qbxsave";

// Each test sets the scripted service up first, starts the game, and then steps frames, because
// the service answers an open, a read or a commit in a later frame. What came of it is read from
// the preferences, the commits, the dialog presenter and the log.
class CloudSync : public GameTest {
 protected:
  // A first start that signs in and synchronises against `cloudText` (nothing: no saved game yet).
  void StartWithCloud(const char* cloudText) {
    // The text has to be in place before the first scene starts, since the sign-in of that start
    // already synchronises. With nullptr the map gets no entry, which is how an account without a
    // saved game looks.
    if (cloudText) gameService->savedGames[kSave] = cloudText;
    StartFromFirstScene();
    Frames(6);
  }
  int Posted(std::string_view name) const {
    const auto& counts = game::NotificationCenter::getI().postCounts();
    auto it = counts.find(name);
    // A name that was never posted has no entry, so it counts as 0.
    return it == counts.end() ? 0 : it->second;
  }
  InitGame& root() { return *InitGame::Instance.Get(); }
};

TEST_F(CloudSync, AFreshAccountGetsTheFirstCopyWithoutAQuestion) {
  StartWithCloud(nullptr);
  EXPECT_EQ(gameService->opens, std::vector<std::string>{kSave});
  EXPECT_EQ(dialogs->shownCount(), 0);
  EXPECT_TRUE(eng::Log::Contains("no message about cloud progress"));
  EXPECT_EQ(prefs().GetInt("SPECIAL_ICLOUD_KEY"), 1);
  EXPECT_EQ(prefs().GetInt("WAS_SYNCED_ONCE_KEY"), 1);
  ASSERT_EQ(gameService->commits.size(), 1u);
  // The device keeps under ICLOUD_SAVES_KEY the very text it sends, so both copies can be compared
  // as strings.
  EXPECT_EQ(gameService->commits[0].text, prefs().GetString("ICLOUD_SAVES_KEY"));
  // Each entry is key, '#', value and a closing '$', the last one included. The whole text is
  // compared, so a synced key added to a fresh start, or a changed order, has to be entered here
  // too.
  EXPECT_EQ(gameService->commits[0].text,
            "RED_BLOOD_STATE_KEY#1$SOUND_SETTING_KEY#1$MUSIC_SETTING_KEY#1$207_ERROR_WAS_SHOWED_KEY#0$ERROR_404_KEY#0$");
  // rfind with position 0 can only match at the start, so this is a prefix test; the rest of the
  // description is left open.
  EXPECT_EQ(gameService->commits[0].description.rfind("Saved game at ", 0), 0u);
  EXPECT_EQ(Posted(Constants::ICLOUD_CHANGED_NOTIFY), 1);
  EXPECT_TRUE(eng::Log::Contains("success writing save file"));
  EXPECT_FALSE(prefs().dirty()) << "the merge ends with a save";
}

TEST_F(CloudSync, DifferentCloudProgressAsksOnceAndYesMerges) {
  // The cloud has c1-1 at 5 while the fresh start has it at 1, so the two sides really differ and
  // the question is due.
  StartWithCloud("c1-1#5$c1-2#3$room_2#1$MUSIC_SETTING_KEY#1$");
  ASSERT_EQ(dialogs->shownCount(), 1);
  EXPECT_TRUE(dialogs->open());
  const platform::DialogRequest& q = dialogs->last();
  EXPECT_EQ(q.title, game::Utils::GetLocalizedString("_loc_cloudFoundChangesTitle").text);
  EXPECT_EQ(q.message, game::Utils::GetLocalizedString("_loc_cloudFoundChangesText").text);
  EXPECT_EQ(q.yesText, game::Utils::GetLocalizedString("_loc_cloudFoundChangesYesButton").text);
  EXPECT_EQ(q.noText, game::Utils::GetLocalizedString("_loc_cloudFoundChangesNoButton").text);
  EXPECT_EQ(q.note, game::Utils::GetLocalizedString("_loc_cloudFoundChangesNote").text);
  EXPECT_FALSE(q.note.empty()) << "the answers are explained under them";
  EXPECT_EQ(q.yesMethod, "iCloudMessageOk");
  EXPECT_EQ(q.noMethod, "iCloudMessageNo");
  EXPECT_TRUE(root().isShowingIcloudMessage);
  EXPECT_EQ(prefs().GetInt("c1-1"), 1) << "nothing is taken before the answer";
  EXPECT_TRUE(gameService->commits.empty());

  // A second synchronisation while the question is up asks nothing more.
  GameManager::Instance().SyncOrInitGP();
  Frames(4);
  EXPECT_EQ(dialogs->shownCount(), 1);

  // The answer runs iCloudMessageOk, and the merge happens inside that call: the keys below are
  // read without a frame in between. Only the write to the cloud needs the extra frame further
  // down.
  ASSERT_TRUE(dialogs->Answer(true));
  EXPECT_TRUE(eng::Log::Contains("icloud Ok pressed"));
  EXPECT_FALSE(root().isShowingIcloudMessage);
  EXPECT_EQ(prefs().GetInt("c1-1"), 5);
  EXPECT_EQ(prefs().GetInt("c1-2"), 3);
  EXPECT_EQ(prefs().GetInt("room_2"), 1);
  // Progress lives both in the preferences and in the save dictionary, and the merge has to raise
  // both, as the dictionary is what gets written to the cloud.
  EXPECT_EQ(GameManager::Instance().deviceDataSaves.Get("c1-1"), 5);
  EXPECT_EQ(Posted(Constants::ICLOUD_CHANGED_NOTIFY), 1);
  Frames(1);
  ASSERT_EQ(gameService->commits.size(), 1u);
  EXPECT_NE(gameService->commits[0].text.find("c1-1#5$c1-2#3$room_2#1$"), std::string::npos)
      << gameService->commits[0].text;

  // From now on merges run without a question.
  gameService->savedGames[kSave] = "c1-1#5$c1-2#4$";
  GameManager::Instance().SyncOrInitGP();
  Frames(4);
  EXPECT_EQ(dialogs->shownCount(), 1);
  EXPECT_EQ(prefs().GetInt("c1-2"), 4);
}

TEST_F(CloudSync, NoKeepsProgressAndTurnsTheSwitchOff) {
  StartWithCloud("c1-1#5$");
  ASSERT_TRUE(dialogs->Answer(false));
  EXPECT_TRUE(eng::Log::Contains("icloud No pressed"));
  EXPECT_FALSE(root().isShowingIcloudMessage);
  EXPECT_EQ(prefs().GetInt("CAN_SEND_ICLOUD_KEY"), 0);
  EXPECT_EQ(prefs().GetInt("c1-1"), 1);
  // Nothing later in this test would save for it, so the answer itself has to flush the switch to
  // the store.
  EXPECT_FALSE(prefs().dirty()) << "the answer is saved at once";
  Frames(2);
  EXPECT_TRUE(gameService->commits.empty());

  // With the switch off a synchronisation still reads, but takes and writes nothing.
  GameManager::Instance().SyncOrInitGP();
  Frames(4);
  // One read belongs to the start and one to the trigger above. The switch therefore does not stop
  // the read, only what would follow from it.
  EXPECT_EQ(gameService->readRequests, 2);
  EXPECT_EQ(dialogs->shownCount(), 1);
  EXPECT_EQ(prefs().GetInt("c1-1"), 1);
  EXPECT_TRUE(gameService->commits.empty());
}

TEST_F(CloudSync, ATriggerWhileAnOpenIsOutstandingIsDropped) {
  // A failed sign-in keeps the start from synchronising, so the list of opens begins empty.
  // Setting signedIn by hand afterwards lets the test choose the moment of the first trigger.
  gameService->signInResult = platform::SignInResult::Failure;
  StartFromFirstScene();
  Frames(3);
  gameService->signedIn = true;
  GameManager& gm = GameManager::Instance();
  gm.SyncOrInitGP();
  InitGame::SyncCloud();
  gm.SyncOrInitGP();
  EXPECT_TRUE(gm.isSyncing);
  // Three triggers through two entry points lead to one open, because isSyncing is held from the
  // first call until the open has answered. The later two are dropped, not queued.
  EXPECT_EQ(gameService->opens.size(), 1u);
  Frames(1);
  EXPECT_FALSE(gm.isSyncing);
  gm.SyncOrInitGP();
  EXPECT_EQ(gameService->opens.size(), 2u) << "once the open has answered, the next trigger goes ahead";
}

TEST_F(CloudSync, NothingHappensWhenSignedOut) {
  gameService->signInResult = platform::SignInResult::Failure;
  StartFromFirstScene();
  Frames(3);
  GameManager::Instance().SyncOrInitGP();
  EXPECT_TRUE(eng::Log::Contains("stop sync cloud"));
  EXPECT_TRUE(gameService->opens.empty());
  EXPECT_FALSE(GameManager::Instance().isSyncing);
}

TEST_F(CloudSync, FailuresOnTheWayAreLoggedAndLeaveProgressAlone) {
  struct Case {
    bool open, read, commit;
    const char* line;
  } cases[] = {
      {false, true, true, "error reading save file from cloud"},
      {true, false, true, "error reading save file from data from cloud"},
      {true, true, false, "error writing save file"},
  };
  for (const auto& c : cases) {
    // The loop needs a fresh game for each case, so it closes and rebuilds the fixture itself. The
    // framework's own TearDown then ends the last round.
    TearDown();
    SetUp();
    gameService->openSucceeds = c.open;
    gameService->readSucceeds = c.read;
    gameService->commitSucceeds = c.commit;
    // c1-1 at 1 equals the fresh local state. No question comes up, and the third case gets as far
    // as the commit that is to fail.
    StartWithCloud("c1-1#1$");
    EXPECT_TRUE(eng::Log::Contains(c.line)) << c.line;
    EXPECT_FALSE(GameManager::Instance().isSyncing) << c.line;
    EXPECT_EQ(prefs().GetInt("c1-1"), 1) << c.line;
    // A commit that went through would have replaced this short text with the full dictionary,
    // settings included, so the unchanged string proves that nothing was written.
    EXPECT_EQ(gameService->savedGames[kSave], "c1-1#1$") << c.line;
  }
}

TEST_F(CloudSync, InvalidCloudPiecesAreSkippedAndCountForNothing) {
  // Two kinds of bad piece: 77 and 9 are values out of range for keys the game uses, while hacked
  // is a key it does not have.
  StartWithCloud("c1-1#77$hacked#1$room_1#9$");
  EXPECT_TRUE(eng::Log::Contains("cloud save piece \"hacked#1\" skipped"));
  EXPECT_EQ(dialogs->shownCount(), 0) << "nothing valid differs, so nothing is asked";
  EXPECT_EQ(prefs().GetInt("c1-1"), 1);
  EXPECT_FALSE(prefs().HasKey("hacked"));
  // Skipped pieces do not stop the synchronisation: the local dictionary is still written back,
  // without the unknown key.
  ASSERT_EQ(gameService->commits.size(), 1u);
  EXPECT_EQ(gameService->commits[0].text.find("hacked"), std::string::npos);
}

TEST_F(CloudSync, CloudSettingsAreTakenUnlessChangedHereSinceTheLastMerge) {
  StartWithCloud(nullptr);  // the first copy: from now on merges run silently
  gameService->savedGames[kSave] = "MUSIC_SETTING_KEY#0$SOUND_SETTING_KEY#0$";
  GameManager::Instance().SyncOrInitGP();
  Frames(4);
  EXPECT_EQ(prefs().GetInt("MUSIC_SETTING_KEY"), 0);
  EXPECT_EQ(prefs().GetInt("SOUND_SETTING_KEY"), 0);
  EXPECT_FALSE(root().musicOn) << "the audio follows the taken settings";

  // The player turns the music back on here: the next merge keeps all three local settings.
  root().MusicSwitchHandler();
  Frames(4);
  EXPECT_EQ(prefs().GetInt("MUSIC_SETTING_KEY"), 1);
  // Sound was not touched by the player, yet it stays as the earlier merge left it, because the
  // three settings are kept together.
  EXPECT_EQ(prefs().GetInt("SOUND_SETTING_KEY"), 0);
  ASSERT_FALSE(gameService->commits.empty());
  EXPECT_NE(gameService->commits.back().text.find("MUSIC_SETTING_KEY#1$"), std::string::npos);
  EXPECT_TRUE(root().combineSettingsCloudFlags) << "only the one merge after a change keeps them";
}

TEST_F(CloudSync, TheAvailabilityCallsSetTheSwitchOnlyWhenUndecided) {
  StartFromFirstScene();
  Frames(1);
  EXPECT_TRUE(GameManager::Instance().nativeCloudAvailabilityFlag);
  EXPECT_EQ(prefs().GetInt("CAN_SEND_ICLOUD_KEY"), 1) << "undecided becomes on at the first start";
  root().NativeCodeCanTUseCloud();
  EXPECT_FALSE(GameManager::Instance().nativeCloudAvailabilityFlag);
  // Writing 0 directly stands for a player who has decided against the cloud, so the next
  // availability call finds a decision and must leave it.
  prefs().SetInt("CAN_SEND_ICLOUD_KEY", 0);
  root().NativeCodeCanUseCloud();
  EXPECT_TRUE(GameManager::Instance().nativeCloudAvailabilityFlag);
  EXPECT_EQ(prefs().GetInt("CAN_SEND_ICLOUD_KEY"), 0) << "the player's off stays off";
  // Without availability a cloud text is not even looked at.
  root().NativeCodeCanTUseCloud();
  // With the switch back on, the missing availability is the one thing left that can keep
  // tempFromCloud empty.
  prefs().SetInt("CAN_SEND_ICLOUD_KEY", 1);
  root().GetCombinedWithLocalStringWithCloudString("c1-1#5$");
  EXPECT_TRUE(root().tempFromCloud.empty());
}

TEST_F(CloudSync, ClearingDeletesTheCloudCopy) {
  StartWithCloud(nullptr);
  ASSERT_TRUE(gameService->savedGames.count(kSave));
  GameManager::Instance().ClearCloudProgress();
  // The copy is found by an open and a read before it is deleted, and these answers take frames.
  Frames(3);
  EXPECT_TRUE(eng::Log::Contains("clear cloud"));
  EXPECT_TRUE(eng::Log::Contains("success read file from cloud cloud for clear. CLEAR!"));
  EXPECT_EQ(gameService->deletes, std::vector<std::string>{kSave});
  EXPECT_FALSE(gameService->savedGames.count(kSave));
}

TEST_F(CloudSync, TheSaveAndSyncStepStoresTheDictionaryAndSyncsWhenAsked) {
  StartWithCloud(nullptr);
  // The start has already opened the save once, so the counts below are compared with this
  // baseline.
  size_t opens = gameService->opens.size();
  GameManager& gm = GameManager::Instance();
  gm.SetSyncedInt("c1-1", 3);
  // With false the step brings the dictionary text up to date and saves the preferences but opens
  // nothing. With true it also starts a synchronisation, and the open is counted before a frame
  // has run.
  gm.HandleCloudBombsSync(false);
  EXPECT_NE(prefs().GetString("ICLOUD_SAVES_KEY").find("c1-1#3$"), std::string::npos);
  EXPECT_FALSE(prefs().dirty());
  EXPECT_EQ(gameService->opens.size(), opens);
  gm.HandleCloudBombsSync(true);
  EXPECT_EQ(gameService->opens.size(), opens + 1);
}

}  // namespace
}  // namespace game_testing
