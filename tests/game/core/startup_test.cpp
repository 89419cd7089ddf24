// The start-up: its order and log lines, the store it leaves on a first and a second start, the
// start from another scene, the device class, the camera size, the global counter with its
// real-time loop while paused, the one-slot delayed call and the application's focus.
#include <algorithm>
#include <regex>
#include <set>

#include "engine/render/camera.h"
#include "engine/storage/preferences_store.h"
#include "game/core/core_fixture.h"
#include "game/core/utils.h"

namespace game_testing {
namespace {

using game::Constants;
using game::GameManager;
using game::InitGame;

class StartUp : public GameTest {
 protected:
  void SetUp() override {
    // The base set-up runs first and the failing sign-in is laid over it. The second-start test
    // calls GameTest::SetUp directly, so it has to repeat this override itself.
    GameTest::SetUp();
    // No sign-in at start: the cloud stays out of the store tests.
    gameService->signInResult = platform::SignInResult::Failure;
  }
};

TEST_F(StartUp, LogsItsStepsInOrder) {
  StartFromFirstScene();
  // Eleven texts are filtered but only ten prefixes are expected below. The extra one, "Got remote
  // data", is there to catch an answer that arrives too early: it would make an eleventh line and
  // fail the size check.
  std::vector<std::string> lines = LogLinesWith(
      {"Screen width", "max texture size", "Quality before change", "Language: ", "need to clear saves",
       "deleting all prefs", "Memory size", "total memory before", "total memory after", "login to google play",
       "Got remote data"});
  std::vector<std::string> prefixes = {"Screen width: 1280, height: 720", "max texture size: 16384", "Quality before change 0",
                                       "Language: English", "need to clear saves", "deleting all prefs", "Memory size: ",
                                       "total memory before load load big resources: ",
                                       "total memory after load load big resources: ", "login to google play"};
  // This has to be an ASSERT, since the loop below indexes lines by the length of prefixes.
  ASSERT_EQ(lines.size(), prefixes.size()) << "the remote answer comes a frame later, after the start-up";
  // rfind with position 0 can only match at the very start, so this is a starts-with test.
  // Whatever follows the prefix, such as the memory figures, stays unchecked.
  for (size_t i = 0; i < prefixes.size(); ++i) EXPECT_EQ(lines[i].rfind(prefixes[i], 0), 0u) << lines[i];
  Frames(2);
  EXPECT_TRUE(eng::Log::Contains("Got remote data"));
  EXPECT_EQ(eng::Log::Count("deleting all prefs"), 1u) << "one start-up per process";
}

TEST_F(StartUp, FirstStartLeavesExactlyTheListedKeys) {
  StartFromFirstScene();
  Seconds(2);
  // The sets are compared whole, so a new key written anywhere in the start-up fails the test just
  // as a missing one does. Whoever adds a stored key must add it here.
  std::set<std::string> keys;
  for (const auto& [k, v] : prefs().entries()) keys.insert(k);
  std::set<std::string> expected = {
      "room_1", "currentRoom", "currentLevelKey", "currentLevelEliminatorKey", "c1-1", "RED_BLOOD_STATE_KEY",
      "SOUND_SETTING_KEY", "MUSIC_SETTING_KEY", "TOTAL_BOMBS_SPENT_KEY", "TOTAL_MONSTERS_KILLED_KEY",
      "COLLECTED_ELIMINATOR_BOMBS_KEY", "ICLOUD_SAVES_KEY", "CAN_SEND_ICLOUD_KEY", "SPECIAL_ICLOUD_KEY",
      "207_ERROR_WAS_SHOWED_KEY", "207_ERROR_WAS_SHOWED_LOCAL_KEY", "SHOULD_SHOW_RATING_KEY", "ERROR_404_KEY",
      "ERROR_404_LOCAL_KEY", "WAS_SYNCED_ONCE_KEY", "ADS_FLAG_1_KEY", "ADS_FLAG_2_KEY",
      // what the rest of the start-up adds
      "inited201", "START_COUNT_KEY", "TIMES_GAME_STARTED_KEY", "HASH_DEVICE_KEY", "WAS_TRIED_TO_LOGIN_IN_SOCIAL_KEY2"};
  EXPECT_EQ(keys, expected);

  // 25 of the 27 keys hold numbers and are listed here. The other two, ICLOUD_SAVES_KEY and
  // HASH_DEVICE_KEY, hold text and are checked on their own below.
  const std::vector<std::pair<std::string, int>> values = {
      {"room_1", 1}, {"currentRoom", 1}, {"currentLevelKey", 1}, {"currentLevelEliminatorKey", 1}, {"c1-1", 1},
      {"RED_BLOOD_STATE_KEY", 1}, {"SOUND_SETTING_KEY", 1}, {"MUSIC_SETTING_KEY", 1}, {"TOTAL_BOMBS_SPENT_KEY", 0},
      {"TOTAL_MONSTERS_KILLED_KEY", 0}, {"COLLECTED_ELIMINATOR_BOMBS_KEY", 0},
      // the platform reports the cloud usable at root set-up, which turns the undecided switch on
      {"CAN_SEND_ICLOUD_KEY", 1}, {"SPECIAL_ICLOUD_KEY", 0}, {"207_ERROR_WAS_SHOWED_KEY", 0},
      {"207_ERROR_WAS_SHOWED_LOCAL_KEY", 0}, {"SHOULD_SHOW_RATING_KEY", 0}, {"ERROR_404_KEY", 0},
      {"ERROR_404_LOCAL_KEY", 0}, {"WAS_SYNCED_ONCE_KEY", 0}, {"ADS_FLAG_1_KEY", 0}, {"ADS_FLAG_2_KEY", 0},
      {"inited201", 1}, {"START_COUNT_KEY", 1}, {"TIMES_GAME_STARTED_KEY", 1}, {"WAS_TRIED_TO_LOGIN_IN_SOCIAL_KEY2", 1}};
  // The default of -99 is not among the expected values, so a key that is missing cannot pass for
  // one stored as 0.
  for (const auto& [k, v] : values) EXPECT_EQ(prefs().GetInt(k, -99), v) << k;
  // The dictionary's text form is name#value with a $ after each entry, the last one included. The
  // comparison is exact, so the order of the five entries matters too.
  EXPECT_EQ(prefs().GetString("ICLOUD_SAVES_KEY"),
            "RED_BLOOD_STATE_KEY#1$SOUND_SETTING_KEY#1$MUSIC_SETTING_KEY#1$207_ERROR_WAS_SHOWED_KEY#0$ERROR_404_KEY#0$");
  // Only the form is checked: lower-case hex in groups of 8-4-4-4-12. regex_match has to cover the
  // whole string, so nothing may stand before or after it.
  EXPECT_TRUE(std::regex_match(prefs().GetString("HASH_DEVICE_KEY"),
                               std::regex("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}")));
  EXPECT_FALSE(prefs().dirty()) << "the start-up ends with a save";
}

// The store of one run, carried into the next as the disk would.
std::unique_ptr<eng::MemoryPreferencesStore> CopyOf(const eng::PreferencesStore& store) {
  auto copy = std::make_unique<eng::MemoryPreferencesStore>();
  // An entry is either an int32_t or a string. Whatever is not an int goes to
  // std::get<std::string>, which throws for a third type, so a new value type needs its own branch
  // here.
  for (const auto& [k, v] : store.entries()) {
    if (auto* i = std::get_if<int32_t>(&v)) copy->SetInt(k, *i);
    else copy->SetString(k, std::get<std::string>(v));
  }
  // Saved after the last write, so the copied entries are not left as pending changes.
  copy->Save();
  return copy;
}

TEST_F(StartUp, SecondStartKeepsProgressAndMarksTheSecondStart) {
  StartFromFirstScene();
  Frames(5);
  // These results go straight into the store and not into the manager's dictionary, whose saved
  // text therefore knows nothing of them. The checks at the end rely on that gap.
  prefs().SetInt("c1-1", 4);
  prefs().SetInt("c1-2", 1);
  std::string device = prefs().GetString("HASH_DEVICE_KEY");
  // The copy is taken before the engine is reset, because the engine owns the store and takes it
  // down with it.
  auto disk = CopyOf(prefs());

  // A new process on the same store.
  engine_.reset();
  // Static game state outlives an engine within one process. It is cleared after the old engine is
  // gone and before the new set-up, so that the next start finds nothing left over from the first.
  ResetGameSingletons();
  GameTest::SetUp();
  gameService->signInResult = platform::SignInResult::Failure;
  // The store must be in place before the start, which reads it to decide between wiping and
  // keeping. The copy carries inited201 from the first run, so nothing is cleared this time.
  engine().SetPrefs(std::move(disk));
  StartFromFirstScene();
  Frames(5);

  EXPECT_FALSE(eng::Log::Contains("need to clear saves"));
  EXPECT_EQ(prefs().GetInt("GAME_WAS_STARTED_SECOND_TIME_KEY"), 1);
  EXPECT_EQ(prefs().GetInt("c1-1"), 4);
  EXPECT_EQ(prefs().GetInt("c1-2"), 1);
  // Both counters stood at 1 after the first start and go up by one, which also shows that they
  // were read from the carried store and not begun afresh.
  EXPECT_EQ(prefs().GetInt("START_COUNT_KEY"), 2);
  EXPECT_EQ(prefs().GetInt("TIMES_GAME_STARTED_KEY"), 2);
  EXPECT_EQ(prefs().GetString("HASH_DEVICE_KEY"), device);
  // Seven is the five entries a first start writes to ICLOUD_SAVES_KEY plus the two level results,
  // c1-1 and c1-2.
  EXPECT_EQ(manager().deviceDataSaves.size(), 7u) << "the dictionary comes back from its stored text";
  EXPECT_EQ(manager().deviceDataSaves.Get("c1-1"), 4) << "results stored beside the dictionary are restored to it";
  EXPECT_EQ(manager().deviceDataSaves.Get("c1-2"), 1);
  EXPECT_TRUE(eng::Log::Contains("has key WAS_TRIED_TO_LOGIN_IN_SOCIAL_KEY and no key SHOULD_TO_LOGIN_IN_SOCIAL_KEY"));
}

TEST_F(StartUp, AnOlderBuildsStoreIsWipedAsAFirstStart) {
  // The store has a marker, but not inited201, the one this build looks for. So it counts as a
  // first start even though it holds progress.
  prefs().SetInt("inited200", 1);
  prefs().SetInt("c1-5", 3);
  StartFromFirstScene();
  EXPECT_TRUE(eng::Log::Contains("need to clear saves"));
  EXPECT_FALSE(prefs().HasKey("c1-5"));
  // The old marker goes as well, so the wipe takes the whole store and not just the level results.
  // inited201 is there afterwards because it is written after the wipe.
  EXPECT_FALSE(prefs().HasKey("inited200"));
  EXPECT_EQ(prefs().GetInt("inited201"), 1);
}

TEST_F(StartUp, TheRootSetsItselfUpOnceAndLoadsTheMainMenu) {
  StartFromFirstScene();
  ASSERT_TRUE(InitGame::Instance);
  EXPECT_TRUE(GameManager::inited);
  EXPECT_EQ(GameManager::instance, &manager());
  EXPECT_EQ(manager().gameState, game::GameState::MAIN_MENU);
  EXPECT_FALSE(manager().canShowNativeRating);
  EXPECT_EQ(manager().bloodColor, Constants::BLOOD_COLOR);
  // The main menu is asked for; these source files have no built sprite sheets for it, so it
  // cannot load and the first scene stays.
  Frames(1);
  EXPECT_TRUE(eng::Log::Contains("_mainMenu"));
  EXPECT_EQ(engine().scenes().ActiveSceneName(), "_init");
  EXPECT_TRUE(InitGame::Instance) << "the root outlives every load";
  EXPECT_EQ(gameService->configuredWithSavedGames, true);
  EXPECT_TRUE(manager().nativeCloudAvailabilityFlag);
  // The six navigation handlers and the root's two.
  auto& bus = game::NotificationCenter::getI();
  // Exactly one handler for each name: with a second registration a single notification would run
  // its action twice, and with none the message would be lost.
  for (auto name : {Constants::PLAY_GAME_NOTIFY, Constants::BACK_TO_MAIN_MENU_NOTIFY, Constants::BACK_TO_ROOM_SELECTOR_NOTIFY,
                    Constants::ROOM_OPENED_NOTIFY, Constants::START_LEVEL_NOTIFY, Constants::BACK_TO_LEVEL_SELECTOR_NOTIFY,
                    Constants::PAUSE_COUNTER_NOTIFY, Constants::RESUME_COUNTER_NOTIFY})
    EXPECT_EQ(bus.handlerCount(name), 1u) << name;
}

TEST_F(StartUp, ASecondRootInAReloadedFirstSceneStandsAside) {
  StartFromFirstScene();
  InitGame* first = InitGame::Instance.Get();
  // Loading scene 0 again builds a second root object beside the one that survived the load.
  engine().scenes().LoadScene(0);
  Frames(2);
  EXPECT_EQ(InitGame::Instance.Get(), first);
  // A second root that registered before standing aside would show up here as a count of 2.
  EXPECT_EQ(game::NotificationCenter::getI().handlerCount(Constants::PAUSE_COUNTER_NOTIFY), 1u);
}

TEST_F(StartUp, StartingFromAnotherSceneGoesThroughTheFirstOneAndComesBack) {
  testing_support::TempDir dir;
  // The extra scene exists only in this content, so the engine made by the set-up is dropped and
  // another is started on it.
  auto content = MakeContent(dir, {{"scenes/elsewhere.json", SceneJson("elsewhere", R"([{"name": "Marker"}])")}});
  engine_.reset();
  StartEngine(content);
  engine().scenes().LoadScene("elsewhere");
  Frames(1);
  // Loading a scene by itself brings no root. Without this check the test could pass with a root
  // that was there all along.
  ASSERT_FALSE(InitGame::Instance);
  // What the scene's first request of the manager does.
  manager();
  Frames(2);
  ASSERT_TRUE(InitGame::Instance) << "the first scene brought the root";
  EXPECT_EQ(engine().scenes().ActiveSceneName(), "elsewhere");
  // The active scene's name alone would not show that its objects were built again, so the marker
  // object is looked up too.
  EXPECT_NE(eng::FindObject("Marker"), nullptr);
  EXPECT_FALSE(eng::Log::Contains("\"_mainMenu\"")) << "the manager was already started: no main menu";
}

TEST_F(StartUp, StartingFromASceneFileBringsThatFileBack) {
  testing_support::TempDir dir;
  // The file lies in a temporary directory outside the engine's content, so it can be reached only
  // by its path and not by a scene name.
  auto file = dir.Write("outside.json", SceneJson("outside", R"([{"name": "FromFile"}])"));
  // Set before the manager is first requested, since that request starts the detour through the
  // first scene and the way back needs this path.
  GameManager::startedSceneFile = file;
  engine().scenes().LoadSceneFile(file);
  Frames(1);
  manager();
  Frames(2);
  ASSERT_TRUE(InitGame::Instance);
  EXPECT_NE(eng::FindObject("FromFile"), nullptr);
}

struct DeviceCase {
  int maxTexture, displayW, displayH;
  bool low;
};
class DeviceClass : public StartUp, public ::testing::WithParamInterface<DeviceCase> {};

// Either rule is enough for a low device. With a limit of 2048 even 3840x2160 is low. With 4096,
// 960x540 is not low, because one side reaches 960, while 800x480 is. 959x959 is the largest
// display that still counts as low by its size.
TEST_P(DeviceClass, LowWhenTheTextureLimitIs2048OrBothSidesAreBelow960) {
  // Starts from the current facts and changes three fields, so the others keep their values. The
  // override has to come before the start-up, which sets isLowDevice from it.
  eng::DeviceFacts facts = eng::DeviceFacts::Get();
  facts.maxTextureSize = GetParam().maxTexture;
  facts.displayWidth = GetParam().displayW;
  facts.displayHeight = GetParam().displayH;
  eng::DeviceFacts::Override(facts);
  StartFromFirstScene();
  EXPECT_EQ(manager().isLowDevice, GetParam().low);
}

INSTANTIATE_TEST_SUITE_P(StartUp, DeviceClass,
                         ::testing::Values(DeviceCase{2048, 1920, 1080, true}, DeviceCase{2048, 3840, 2160, true},
                                           DeviceCase{4096, 960, 540, false}, DeviceCase{4096, 800, 480, true},
                                           DeviceCase{16384, 1920, 1080, false}, DeviceCase{8192, 959, 959, true}));

TEST_F(StartUp, TheCommandLineCanForceALowDevice) {
  GameManager::forceLowDevice = true;
  StartFromFirstScene();
  EXPECT_TRUE(manager().isLowDevice);
}

TEST(CameraSize, FollowsTheScreensShapeWithinItsLimits) {
  struct Case {
    int w, h;
    float size;
  };
  // The expected sizes fit 4.61 * (16/9) / (w/h), held between 4.61 and 6.15. 1024x768 gives 4.61
  // * 1.7778 / 1.3333 = 6.1467. 1280x1024 would give 6.56 and is cut to 6.15; 2000x1000 would give
  // 4.10 and is raised to 4.61. A 0x0 screen has no ratio and gets the lower limit.
  for (Case c : {Case{1920, 1080, 4.61f}, Case{1280, 720, 4.61f}, Case{1024, 768, 6.1467f}, Case{1280, 1024, 6.15f},
                 Case{2000, 1000, 4.61f}, Case{0, 0, 4.61f}})
    EXPECT_NEAR(game::Utils::GetSizeForCamera(c.w, c.h), c.size, 1e-3) << c.w << "x" << c.h;
}

TEST_F(StartUp, TheRootsCameraGetsTheSizeForTheScreen) {
  // The screen is changed before the start, because the root sizes its camera while it sets itself
  // up.
  engine().screen().width = 1024;
  engine().screen().height = 768;
  StartFromFirstScene();
  ASSERT_TRUE(InitGame::Instance->cameraGame);
  EXPECT_NEAR(InitGame::Instance->cameraGame->orthographicSize, 6.1467f, 1e-3);
}

// Records when each tick of the global counter arrives.
struct TickRecorder {
  std::vector<double> realTimes;
  void Tick(eng::SceneObject* sender) {
    // Real time is recorded and not game time, which stands still during the pause and would give
    // every paused tick the same stamp.
    realTimes.push_back(eng::Engine::Get().time().realtime);
    EXPECT_EQ(sender, &InitGame::Instance->gameObject());
  }
  // Ticks seen after `from`, and whether they are a second apart.
  std::vector<double> Since(double from) const {
    std::vector<double> out;
    for (double t : realTimes)
      if (t > from) out.push_back(t);
    return out;
  }
};

TEST_F(StartUp, TheGlobalCounterTicksEverySecondPausedOrNot) {
  StartFromFirstScene();
  TickRecorder ticks;
  game::NotificationCenter::getI().addCallback(Constants::UPDATE_GLOBAL_TIME_COUNTER,
                                               game::Callback::Of(&ticks, &TickRecorder::Tick));
  // The extra 0.05 s lets the tick at the third second land even if it slips by a frame, and stays
  // far from the fourth. The waits of 4.05 and 5.05 below work the same way.
  Seconds(3.05);
  EXPECT_EQ(ticks.realTimes.size(), 3u);

  double pausedAt = engine().time().realtime;
  game::NotificationCenter::getI().postNotification(Constants::PAUSE_COUNTER_NOTIFY, nullptr);
  EXPECT_EQ(eng::Time::timeScale(), 0);
  double gameTime = engine().time().time;
  Seconds(4.05);
  EXPECT_EQ(engine().time().time, gameTime) << "game time stands still";
  auto paused = ticks.Since(pausedAt);
  ASSERT_EQ(paused.size(), 4u);
  // Ticks can only land on frames, so each gap may be off by one and a half frames of 1/60 s,
  // which is 0.025 s.
  for (size_t i = 1; i < paused.size(); ++i) EXPECT_NEAR(paused[i] - paused[i - 1], 1.0, 1.5 / 60);

  double resumedAt = engine().time().realtime;
  game::NotificationCenter::getI().postNotification(Constants::RESUME_COUNTER_NOTIFY, nullptr);
  EXPECT_EQ(eng::Time::timeScale(), 1);
  Seconds(5.05);
  auto resumed = ticks.Since(resumedAt);
  // One tick on resuming and five in the 5.05 s after it make six. If the loop used while paused
  // were still running, its ticks would add to these.
  ASSERT_EQ(resumed.size(), 6u) << "one at once, then one a second; the real-time loop has ended";
  for (size_t i = 1; i < resumed.size(); ++i) EXPECT_NEAR(resumed[i] - resumed[i - 1], 1.0, 1.5 / 60);
}

TEST_F(StartUp, InvokeCallRunsWhateverTheSlotHoldsWhenItsTimerFires) {
  StartFromFirstScene();
  std::vector<std::string> ran;
  // Both calls share one slot but each has its own timer. The second call overwrites the first
  // action, so at 0.2 s "second" runs; at 0.5 s the first timer fires, finds "second" still in the
  // slot and runs it again. "first" is lost.
  InitGame::Instance->InvokeCall([&] { ran.push_back("first"); }, 0.5f);
  InitGame::Instance->InvokeCall([&] { ran.push_back("second"); }, 0.2f);
  Seconds(0.15);
  EXPECT_TRUE(ran.empty());
  // 0.15 + 0.6 = 0.75 s, which is past both timers.
  Seconds(0.6);
  EXPECT_EQ(ran, (std::vector<std::string>{"second", "second"}));
}

TEST_F(StartUp, TheBackgroundPausesTheLevelAndSavesTheForegroundThanksForRating) {
  StartFromFirstScene();
  TestLevel* level = MakeRunningLevel();
  Frames(1);
  // The cast is needed for saveCount, which belongs to the memory store and not to the general
  // interface.
  auto& store = static_cast<eng::MemoryPreferencesStore&>(prefs());
  int saves = store.saveCount();

  // A window losing its focus is the application going to the background.
  engine().InjectInput({eng::InputEvent::FocusLost});
  Frames(1);
  EXPECT_TRUE(eng::Log::Contains("Pause"));
  EXPECT_EQ(level->sleeps, 1);
  EXPECT_GT(store.saveCount(), saves);

  // Changed only in the dictionary, not in the store. Finding c1-2#3$ in the stored text below
  // therefore proves that the return to the foreground wrote the dictionary out.
  manager().deviceDataSaves.Set("c1-2", 3);
  level->returnInGameToShowThanksForRating = true;
  engine().InjectInput({eng::InputEvent::FocusGained});
  Frames(1);
  EXPECT_TRUE(eng::Log::Contains("Unpause"));
  EXPECT_NE(prefs().GetString("ICLOUD_SAVES_KEY").find("c1-2#3$"), std::string::npos);
  EXPECT_EQ(level->thanks, 1);
  EXPECT_FALSE(prefs().dirty());
}

TEST_F(StartUp, WithoutALevelTheFocusChangesOnlySave) {
  StartFromFirstScene();
  engine().SendApplicationPause(true);
  engine().SendApplicationPause(false);
  // "Unpause" contains a lower-case "pause", so it does not add to the count for "Pause".
  EXPECT_EQ(eng::Log::Count("Pause"), 1u);
  EXPECT_EQ(eng::Log::Count("Unpause"), 1u);
}

// A component, so that it dies with its scene object and the bus has a target that can go away.
struct PingCounter : eng::Component {
  int calls = 0;
  void On(eng::SceneObject*) { ++calls; }
};

TEST_F(StartUp, ADestroyedListenerIsNotCalled) {
  auto* obj = eng::SceneObject::Create("Listener");
  auto* counter = obj->AddComponent<PingCounter>();
  auto& bus = game::NotificationCenter::getI();
  bus.addCallback("PING", game::Callback::Of(counter, &PingCounter::On));
  bus.postNotification("PING", nullptr);
  EXPECT_EQ(counter->calls, 1);
  eng::Destroy(obj);
  // Destroyed but not yet freed: it must not be reached any more.
  bus.postNotification("PING", nullptr);
  // The counter may still be read here because Destroy frees nothing until the frame ends. After
  // the next Frames(1) the pointer must not be touched.
  EXPECT_EQ(counter->calls, 1);
  Frames(1);
  bus.postNotification("PING", nullptr);
  auto* other = eng::SceneObject::Create("Other")->AddComponent<PingCounter>();
  bus.addCallback("PING", game::Callback::Of(other, &PingCounter::On));
  // Adding the handler of the second object is the change that clears out the dead one: 1 remains
  // where 2 would mean that the old entry was kept.
  EXPECT_EQ(bus.handlerCount("PING"), 1u) << "a gone target is dropped when the list is next changed";
}

}  // namespace
}  // namespace game_testing
