// First-start initialisation, clearing, the device identifier and the remote tuning values.
#include <regex>

#include "game/core/core_fixture.h"
#include "game/core/utils.h"

namespace game_testing {
namespace {

using game::Constants;

// Starts the game on a preference store, either empty or seeded by the test, and checks what
// start-up, clearing and the setters leave in three places: the stored preferences, the in-memory
// save dictionary and the tuning constants. A test that needs earlier saves writes them before
// StartFromFirstScene, because start-up is what reads and repairs them. Remote answers arrive some
// frames after they are asked for, so those tests run Frames before looking. The last test leaves
// the game out and drives the file-based remote config directly, through one sequence of files
// whose order matters.
class StoredProgress : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    // Has to be set before a test starts the game, so that start-up already meets the failed
    // sign-in and the entries checked below come from the local store.
    gameService->signInResult = platform::SignInResult::Failure;
  }
};

TEST_F(StoredProgress, FirstStartFillsTheDictionaryWithTheFiveSynchronisedKeysInOrder) {
  StartFromFirstScene();
  // Entries are compared as a vector, so a changed order fails just like a changed value. The
  // order also shapes the stored text, since the encoder writes entries in insertion order.
  std::vector<game::SaveDictionary::Entry> expected = {{"RED_BLOOD_STATE_KEY", 1}, {"SOUND_SETTING_KEY", 1},
                                                       {"MUSIC_SETTING_KEY", 1}, {"207_ERROR_WAS_SHOWED_KEY", 0},
                                                       {"ERROR_404_KEY", 0}};
  EXPECT_EQ(manager().deviceDataSaves.entries(), expected);
}

TEST_F(StoredProgress, ClearingWipesProgressAndInitialisesAgain) {
  StartFromFirstScene();
  // Progress goes into both the store and the dictionary, so clearing one of them alone would
  // still fail the test.
  prefs().SetInt("c1-1", 5);
  prefs().SetInt("room_2", 1);
  manager().deviceDataSaves.Set("c1-1", 5);
  manager().ClearProgress();
  // The value is 1 and not absent because the initialisation after the wipe opens this level
  // again. room_2 is not among the first-start values, so it stays gone.
  EXPECT_EQ(prefs().GetInt("c1-1"), 1);
  EXPECT_FALSE(prefs().HasKey("room_2"));
  EXPECT_FALSE(manager().deviceDataSaves.Contains("c1-1"));
  EXPECT_EQ(prefs().GetInt("inited201"), 1);
  // One line for the first start on an empty store and one for the initialisation that
  // ClearProgress runs.
  EXPECT_EQ(eng::Log::Count("need to clear saves"), 2u);
  EXPECT_FALSE(prefs().dirty());
}

TEST_F(StoredProgress, TheDeviceIdentifierIsMadeOnceAndKept) {
  StartFromFirstScene();
  std::string id = game::Utils::getNumOfThis();
  // The form of a random (version 4) UUID in lower case: the third group opens with 4 and the
  // fourth with 8, 9, a or b. regex_match has to cover the whole string, so stray characters at
  // either end fail too.
  EXPECT_TRUE(std::regex_match(id, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")));
  EXPECT_EQ(game::Utils::getNumOfThis(), id);
  // Deleting the stored key stands for a fresh installation. It works only while the store is the
  // one place that remembers the identifier; a copy cached in memory would give the old one back.
  prefs().DeleteKey("HASH_DEVICE_KEY");
  EXPECT_NE(game::Utils::getNumOfThis(), id) << "a new installation gets a new identifier";
}

TEST_F(StoredProgress, TheDictionaryTextIsStoredOnlyWhenAskedTo) {
  StartFromFirstScene();
  std::string before = prefs().GetString("ICLOUD_SAVES_KEY");
  // SetSyncedInt changes the preference at once, but the dictionary's text lags behind until
  // StoreSaveDictionary. The new key then lands at the end, so the text is the old one plus
  // "c1-2#3$".
  manager().SetSyncedInt("c1-2", 3);
  EXPECT_EQ(prefs().GetInt("c1-2"), 3);
  EXPECT_EQ(prefs().GetString("ICLOUD_SAVES_KEY"), before);
  manager().StoreSaveDictionary();
  EXPECT_EQ(prefs().GetString("ICLOUD_SAVES_KEY"), before + "c1-2#3$");
}

TEST_F(StoredProgress, AnEmptyDictionaryIsStoredAsTheEmptyText) {
  StartFromFirstScene();
  manager().deviceDataSaves.clear();
  manager().StoreSaveDictionary();
  // HasKey is asked as well, because an empty text on its own might not show that the key was
  // written at all.
  EXPECT_TRUE(prefs().HasKey("ICLOUD_SAVES_KEY"));
  EXPECT_EQ(prefs().GetString("ICLOUD_SAVES_KEY"), "");
}

TEST_F(StoredProgress, SynchronisedValuesTheDictionaryLacksAreRestoredFromTheStoreAtStartUp) {
  // A run killed between saving its results and saving the dictionary's text.
  const std::pair<const char*, int> stored[] = {
      {"inited201", 1},         {"RED_BLOOD_STATE_KEY", 1}, {"SOUND_SETTING_KEY", 1}, {"MUSIC_SETTING_KEY", 1},
      {"c1-1", 1},              {"room_1", 1},              {"c1-5", 3},              {"c1-6", 5},
      {"c1-7", 5},              {"c1-8", 1},                {"c1-9", 9},              {"levelTime_1-7", 30}};
  // inited201 is among the values so that this does not count as a first start, which would
  // initialise the saves anew.
  for (auto [key, value] : stored) prefs().SetInt(key, value);
  prefs().SetString("ICLOUD_SAVES_KEY", "RED_BLOOD_STATE_KEY#1$SOUND_SETTING_KEY#0$MUSIC_SETTING_KEY#1$c1-5#2$c1-6#5$");
  StartFromFirstScene();
  // A corrected entry keeps its place and a missing one goes to the end: SOUND_SETTING_KEY stays
  // second while turning from 0 to 1, c1-5 stays fourth while turning from 2 to 3, and c1-7 and
  // c1-8 follow c1-6. The stored 9 for c1-9 and the level time are not taken over.
  std::vector<game::SaveDictionary::Entry> expected = {
      {"RED_BLOOD_STATE_KEY", 1}, {"SOUND_SETTING_KEY", 1}, {"MUSIC_SETTING_KEY", 1}, {"c1-5", 3}, {"c1-6", 5},
      {"c1-7", 5},                {"c1-8", 1}};
  EXPECT_EQ(manager().deviceDataSaves.entries(), expected)
      << "what every first start stores (c1-1, room_1 opened) and values out of range stay out";
  // The repair is also written back as text and saved, so the next start finds both sides in
  // agreement.
  EXPECT_EQ(prefs().GetString("ICLOUD_SAVES_KEY"), game::Utils::GetStringFromDict(manager().deviceDataSaves));
  EXPECT_FALSE(prefs().dirty());
  // Only entries that changed give a line. c1-6 holds 5 on both sides and is passed over in
  // silence.
  EXPECT_EQ(LogLinesWith({"save dictionary:"}),
            (std::vector<std::string>{"save dictionary: \"SOUND_SETTING_KEY\" held 0; restored from the store (1)",
                                      "save dictionary: \"c1-5\" held 2; restored from the store (3)",
                                      "save dictionary: \"c1-7\" was missing; restored from the store (5)",
                                      "save dictionary: \"c1-8\" was missing; restored from the store (1)"}));
}

struct RemoteCase {
  platform::ConfigOrigin origin;
  const char* logLine;
  // The constants expected after the answer; 1, 50 and 50 are what they hold when nothing is taken
  // over.
  int koeff, sharing, rating;
};

TEST_F(StoredProgress, TheRemoteTuningIsTakenOnlyFromARemoteAnswer) {
  const RemoteCase cases[] = {
      {platform::ConfigOrigin::Default, "No settings loaded this session; using default values.", 1, 50, 50},
      {platform::ConfigOrigin::Cached, "No settings loaded this session; using cached values from a previous session.", 1, 50, 50},
      {platform::ConfigOrigin::Remote, "New settings loaded this session; update values accordingly.", 2, 75, 50},
  };
  for (const auto& c : cases) {
    // Without both resets, a value or log line left by the previous case could satisfy the checks
    // of the next one.
    Constants::ResetForTests();
    eng::Log::ClearMemory();
    platform::RemoteConfigResponse response;
    // The values are the same in all three cases and only the origin differs, so an unchanged 1
    // and 50 show that the origin alone made the handler ignore them.
    response.requestOrigin = c.origin;
    // "ratingMeBombs" is missing: it keeps its value.
    response.values = {{"eliminatorBombsKoeff", 2}, {"facebookBombs", 75}};
    Constants::AccureDataFromRemoteSettingsHandler(response);
    EXPECT_TRUE(eng::Log::Contains("Got remote data"));
    EXPECT_TRUE(eng::Log::Contains(c.logLine));
    EXPECT_EQ(Constants::ELIMINATOR_BOMBS_KOEFF, c.koeff);
    EXPECT_EQ(Constants::BOMBS_FOR_SHARING, c.sharing);
    EXPECT_EQ(Constants::BOMBS_FOR_RATING, c.rating);
  }
}

TEST_F(StoredProgress, TheStartUpAsksForTheTuningOnceAndTakesItsAnswer) {
  remoteConfig->response.requestOrigin = platform::ConfigOrigin::Remote;
  remoteConfig->response.values = {{"eliminatorBombsKoeff", 3}};
  StartFromFirstScene();
  EXPECT_EQ(remoteConfig->fetchCount, 1);
  EXPECT_EQ(Constants::ELIMINATOR_BOMBS_KOEFF, 1) << "the answer comes later";
  Frames(2);
  EXPECT_EQ(Constants::ELIMINATOR_BOMBS_KOEFF, 3);
  // Clearing asks again, and the handler still runs once per answer.
  manager().ClearProgress();
  Frames(2);
  EXPECT_EQ(remoteConfig->fetchCount, 2);
  // Two answers, two lines. Had ClearProgress subscribed the handler a second time, the second
  // answer would be logged twice and the count would be 3.
  EXPECT_EQ(eng::Log::Count("Got remote data"), 2u);
}

class LocalRemoteConfigTest : public testing_support::EngineTest {};

TEST_F(LocalRemoteConfigTest, RemoteThenCachedThenDefault) {
  testing_support::TempDir dir;
  platform::LocalRemoteConfig config(dir.path());
  std::vector<platform::RemoteConfigResponse> answers;
  // Answers pile up in order, so answers[n] belongs to fetch n + 1. The size check after each
  // fetch guards the index and shows that one fetch gives one answer.
  config.SubscribeFetchCompleted([&](const platform::RemoteConfigResponse& r) { answers.push_back(r); });

  config.FetchConfigs({}, {});
  Frames(2);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].requestOrigin, platform::ConfigOrigin::Default);
  EXPECT_TRUE(answers[0].values.empty());

  // One value is text on purpose: it is dropped by itself, GetInt then returns the fallback passed
  // in (50), and the two numbers beside it still count.
  dir.Write("remote-config.json", R"({"eliminatorBombsKoeff": 2, "facebookBombs": "many", "ratingMeBombs": 10})");
  config.FetchConfigs({}, {});
  Frames(2);
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[1].requestOrigin, platform::ConfigOrigin::Remote);
  EXPECT_EQ(answers[1].GetInt("eliminatorBombsKoeff", 1), 2);
  EXPECT_EQ(answers[1].GetInt("facebookBombs", 50), 50) << "not a whole number: skipped";
  EXPECT_TRUE(eng::Log::Contains("\"facebookBombs\" is not a whole number"));

  // With the file gone, the answer comes from the copy kept by the successful fetch before it.
  // Reading 10 and not the fallback 50 proves that the copy's values came along.
  std::filesystem::remove(dir.path() / "remote-config.json");
  config.FetchConfigs({}, {});
  Frames(2);
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_EQ(answers[2].requestOrigin, platform::ConfigOrigin::Cached);
  EXPECT_EQ(answers[2].GetInt("ratingMeBombs", 50), 10);

  dir.Write("remote-config.json", "{ broken");
  config.FetchConfigs({}, {});
  Frames(2);
  ASSERT_EQ(answers.size(), 4u);
  EXPECT_EQ(answers[3].requestOrigin, platform::ConfigOrigin::Cached) << "a broken file falls back to the copy";
}

}  // namespace
}  // namespace game_testing
