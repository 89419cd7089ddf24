// The achievements table, its thirteen rules against the store, and reporting with its
// confirmation.
#include <functional>
#include <map>
#include <set>
#include <string>

#include "game/core/core_fixture.h"
#include "game/services/achievements_controller.h"
#include "game/services/achievements_rules.h"
#include "platform/analytics.h"

namespace game_testing {
namespace {

using game::AchievementsController;
using game::VoAchievement;

// Checks achievements at three levels: the earning rules against an in-memory store, the table
// parser on short XML texts, and the running controller with a fake game service. In the
// controller, a check reports each earned and still unmarked achievement to the service, and the
// confirmation, which arrives a frame later, writes the "achaacha_" mark and sends an analytics
// event. Progress and sign-in must therefore be in place before CheckAchievements, and a frame
// must pass before the mark is read. Rule tests vary only the parameters, so one fixed id serves
// them all.
VoAchievement Rule(std::map<std::string, std::string> params) {
  VoAchievement a;
  a.id = "ACH";
  a.parameters = std::move(params);
  return a;
}

// Fills levels 1 to `levels` of a room with one state under keys such as "c2-13". Passing 19
// leaves the key of level 20 absent, which is how a room with a missing level is staged.
void SetRoom(eng::PreferencesStore& s, int room, int state, int levels = 20) {
  for (int l = 1; l <= levels; ++l) s.SetInt("c" + std::to_string(room) + "-" + std::to_string(l), state);
}

TEST(AchievementRules, EachRuleAgainstTheStore) {
  using Store = eng::MemoryPreferencesStore;
  // A level's state reads as 1 for opened, 2 to 4 for one to three skulls and 5 for a medal, which
  // also counts as three skulls. The 63 skulls of rule 6 are 20 × 3 from room 1, then 2 + 1 + 0
  // from room 2. In the row after it, "c1-2" is missing, so the walk stops at 2 skulls and never
  // reaches the 3 of "c1-3", which would have been enough for the 4 required.
  struct Case {
    const char* what;
    std::map<std::string, std::string> params;
    std::function<void(Store&)> progress;
    bool earned;
  } cases[] = {
      {"1: boss of room 3 passed with one skull", {{"type", "1"}, {"room", "3"}}, [](Store& s) { s.SetInt("c3-20", 2); }, true},
      {"1: boss level only opened", {{"type", "1"}, {"room", "3"}}, [](Store& s) { s.SetInt("c3-20", 1); }, false},
      {"1: another room's boss", {{"type", "1"}, {"room", "3"}}, [](Store& s) { s.SetInt("c2-20", 5); }, false},
      {"2: monsters reached", {{"type", "2"}, {"monsters", "50"}}, [](Store& s) { s.SetInt("TOTAL_MONSTERS_KILLED_KEY", 50); }, true},
      {"2: monsters short", {{"type", "2"}, {"monsters", "50"}}, [](Store& s) { s.SetInt("TOTAL_MONSTERS_KILLED_KEY", 49); }, false},
      {"3: medal", {{"type", "3"}, {"room", "1"}, {"level", "7"}}, [](Store& s) { s.SetInt("c1-7", 5); }, true},
      {"3: three skulls are not a medal", {{"type", "3"}, {"room", "1"}, {"level", "7"}}, [](Store& s) { s.SetInt("c1-7", 4); }, false},
      {"4: all medals", {{"type", "4"}, {"room", "2"}}, [](Store& s) { SetRoom(s, 2, 5); }, true},
      {"4: 19 medals and three skulls", {{"type", "4"}, {"room", "2"}}, [](Store& s) { SetRoom(s, 2, 5); s.SetInt("c2-13", 4); }, false},
      {"4: a level missing", {{"type", "4"}, {"room", "2"}}, [](Store& s) { SetRoom(s, 2, 5, 19); }, false},
      {"5: bombs spent never advance", {{"type", "5"}, {"bombs", "1"}}, [](Store& s) { s.SetInt("TOTAL_BOMBS_SPENT_KEY", 0); }, false},
      {"5: zero bombs", {{"type", "5"}, {"bombs", "0"}}, [](Store& s) { s.SetInt("TOTAL_BOMBS_SPENT_KEY", 0); }, true},
      {"6: skulls over rooms", {{"type", "6"}, {"sculls", "63"}}, [](Store& s) { SetRoom(s, 1, 4); s.SetInt("c2-1", 3); s.SetInt("c2-2", 2); s.SetInt("c2-3", 1); }, true},
      {"6: the walk ends at the first missing key", {{"type", "6"}, {"sculls", "4"}}, [](Store& s) { s.SetInt("c1-1", 3); s.SetInt("c1-3", 5); }, false},
      {"7: all three skulls, medals count", {{"type", "7"}, {"room", "2"}}, [](Store& s) { SetRoom(s, 2, 5); s.SetInt("c2-13", 4); }, true},
      {"7: one level with two skulls", {{"type", "7"}, {"room", "2"}}, [](Store& s) { SetRoom(s, 2, 4); s.SetInt("c2-20", 3); }, false},
      {"8: a level passed after a second start", {{"type", "8"}}, [](Store& s) { s.SetInt("LEVEL_PASSED_WHEN_GAME_WAS_STARTED_SECOND_TIME_KEY", 1); }, true},
      {"8: never", {{"type", "8"}}, [](Store&) {}, false},
      {"9: shared", {{"type", "9"}}, [](Store& s) { s.SetInt("ERROR_404_KEY", 1); }, true},
      {"9: not shared", {{"type", "9"}}, [](Store& s) { s.SetInt("ERROR_404_KEY", 0); }, false},
      {"10: eliminator bombs", {{"type", "10"}, {"bombs", "100"}}, [](Store& s) { s.SetInt("COLLECTED_ELIMINATOR_BOMBS_KEY", 120); }, true},
      {"10: too few", {{"type", "10"}, {"bombs", "100"}}, [](Store& s) { s.SetInt("COLLECTED_ELIMINATOR_BOMBS_KEY", 99); }, false},
      {"11: eliminator medal", {{"type", "11"}, {"puzzle", "4"}}, [](Store& s) { s.SetInt("e4", 5); }, true},
      {"11: no medal", {{"type", "11"}, {"puzzle", "4"}}, [](Store& s) { s.SetInt("e4", 4); }, false},
      {"12: medals counted", {{"type", "12"}, {"puzzles", "2"}}, [](Store& s) { s.SetInt("e1", 5); s.SetInt("e2", 3); s.SetInt("e3", 5); }, true},
      {"12: counting stops at the first missing key", {{"type", "12"}, {"puzzles", "2"}}, [](Store& s) { s.SetInt("e1", 5); s.SetInt("e3", 5); }, false},
      {"13: the level's key", {{"type", "13"}, {"key", "ACHIEVEMENT_KEY_1_4"}}, [](Store& s) { s.SetInt("ACHIEVEMENT_KEY_1_4", 1); }, true},
      {"13: key missing", {{"type", "13"}, {"key", "ACHIEVEMENT_KEY_1_4"}}, [](Store&) {}, false},
      {"no type", {{"room", "1"}}, [](Store& s) { s.SetInt("c1-20", 5); }, false},
      {"type out of range", {{"type", "14"}}, [](Store&) {}, false},
      {"type 0", {{"type", "0"}}, [](Store&) {}, false},
      {"a number that is not whole", {{"type", "2"}, {"monsters", "ten"}}, [](Store& s) { s.SetInt("TOTAL_MONSTERS_KILLED_KEY", 50); }, false},
  };
  for (const auto& c : cases) {
    // A fresh store for each row keeps one row's progress from earning the next row's achievement.
    Store store;
    c.progress(store);
    EXPECT_EQ(game::IsAchievementEarned(Rule(c.params), store), c.earned) << c.what;
  }
}

TEST(AchievementRules, TheTableGivesEachRowItsPlatformIdentifierAndParameters) {
  // One achievement sits inside a group and one directly under the root, and both are read in
  // document order. The `other` element is passed over although it has an idAndroid.
  const char* xml = R"(<root><group>
      <achievement idAndroid="CgkIandroid000001" idIos="com.x.one" name="One" desc="First" type="1" room="2"/>
    </group>
    <other idAndroid="nope"/>
    <achievement idAndroid="CgkIandroid000002" idIos="com.x.two" name="Two" desc="Second" type="x"/>
  </root>)";
  eng::Log::Reset();
  // The last argument chooses the platform: false takes idAndroid as the identifier, true takes
  // idIos.
  auto android = AchievementsController::ParseTable(xml, "t.xml", false);
  ASSERT_EQ(android.size(), 2u);
  EXPECT_EQ(android[0].id, "CgkIandroid000001");
  EXPECT_EQ(android[0].name, "One");
  EXPECT_EQ(android[0].desc, "First");
  // The name and description appear both as fields and among the parameters, while the two
  // platform identifiers are left out of the map.
  EXPECT_EQ(android[0].parameters, (std::map<std::string, std::string>{
                                        {"name", "One"}, {"desc", "First"}, {"type", "1"}, {"room", "2"}}));
  // A type that is not a number does not drop the row: it stays in the list and is only logged,
  // with its position counted from 1.
  EXPECT_TRUE(eng::Log::Contains("t.xml: achievement 2 (\"Two\") is never earned"));
  auto iphone = AchievementsController::ParseTable(xml, "t.xml", true);
  EXPECT_EQ(iphone[1].id, "com.x.two");
  // Malformed XML gives an empty list and a log line, not a partial table.
  EXPECT_TRUE(AchievementsController::ParseTable("<broken", "bad.xml", false).empty());
  EXPECT_TRUE(eng::Log::Contains("bad.xml: not well-formed XML"));
}

class Achievements : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    // Analytics is shared between tests, so events left by an earlier one would upset the count in
    // GotEvents.
    platform::Analytics::ResetForTests();
    // Signed out at start: the tests sign in when they want reports.
    gameService->signInResult = platform::SignInResult::Failure;
    // The start makes its own sign-in attempt, so the failing result has to be set before this
    // call.
    StartFromFirstScene();
    Frames(2);
  }
  AchievementsController& controller() { return AchievementsController::Instance(); }
  // Returns a reference into the controller's own list. A missing type throws, which GoogleTest
  // reports as a failure of the calling test.
  const VoAchievement& Find(const std::string& type) {
    for (const auto& a : controller().achievements)
      if (a.Param("type") == type) return a;
    throw std::runtime_error("no achievement of type " + type);
  }
  int GotEvents() {
    int n = 0;
    // The comparison adds 1 for each event with this name and 0 for the others.
    for (const auto& e : platform::Analytics::Get().events()) n += e.name == "Got Achievement";
    return n;
  }
};

TEST_F(Achievements, TheShippedTableReadsWholeWithUniqueIdentifiers) {
  std::set<std::string> ids, types;
  for (const auto& a : controller().achievements) {
    // An empty string means the rule found nothing wrong with the row's parameters.
    EXPECT_EQ(game::AchievementRuleProblem(a), "") << a.name;
    EXPECT_EQ(a.id.size(), 18u) << a.name;
    EXPECT_FALSE(a.name.empty());
    EXPECT_FALSE(a.desc.empty());
    // Confirmation marks are stored under the identifier, so two rows sharing one would also share
    // a mark, and confirming the first would silence the second.
    EXPECT_TRUE(ids.insert(a.id).second) << "identifier used twice: " << a.id;
    types.insert(a.Param("type"));
  }
  EXPECT_GE(controller().achievements.size(), 20u);
  EXPECT_FALSE(types.count("5")) << "bombs spent never advance: no such achievement ships";
  // Each remaining rule must be used by at least one shipped row. Type 5 is left out here because
  // the check above requires it to be absent.
  for (const char* t : {"1", "2", "3", "4", "6", "7", "8", "9", "10", "11", "12", "13"}) EXPECT_TRUE(types.count(t)) << t;
  EXPECT_TRUE(eng::Log::Contains("Initizlize achievements"));
}

TEST_F(Achievements, AnEarnedAchievementIsReportedAndMarkedOnlyWhenConfirmed) {
  const VoAchievement& shared = Find("9");
  // This is the only progress stored, so the single report expected below can only be the type 9
  // achievement.
  prefs().SetInt("ERROR_404_KEY", 1);
  controller().CheckAchievements();
  EXPECT_TRUE(gameService->reports.empty()) << "signed out: nothing is reported";

  gameService->signedIn = true;
  // The report is still sent and recorded by the fake service, but its answer will be a failure.
  gameService->reportsSucceed = false;
  controller().CheckAchievements();
  ASSERT_EQ(gameService->reports.size(), 1u);
  EXPECT_EQ(gameService->reports[0].id, shared.id);
  EXPECT_EQ(gameService->reports[0].percent, 100.0);
  // The service answers on a later frame. Without this step the missing mark would prove nothing,
  // as no answer would have come yet.
  Frames(1);
  EXPECT_FALSE(prefs().HasKey("achaacha_" + shared.id)) << "a failed report stores nothing";
  EXPECT_EQ(GotEvents(), 0);

  gameService->reportsSucceed = true;
  // The failure left no mark, so the same achievement is evaluated and reported again, bringing
  // the total to 2.
  controller().CheckAchievements();
  EXPECT_EQ(gameService->reports.size(), 2u) << "retried at the next check";
  EXPECT_FALSE(prefs().HasKey("achaacha_" + shared.id)) << "marked only once confirmed";
  Frames(1);
  EXPECT_EQ(prefs().GetInt("achaacha_" + shared.id), 1);
  // The mark has already been saved and is not waiting for some later write.
  EXPECT_FALSE(prefs().dirty());
  ASSERT_EQ(GotEvents(), 1);
  // The event carries the description from the table, not the identifier.
  EXPECT_EQ(platform::Analytics::Get().events().back().parameters["achievement"], shared.desc);

  // Marked: never evaluated or reported again, whoever is signed in.
  gameService->unlocked.clear();
  controller().CheckAchievements();
  EXPECT_EQ(gameService->reports.size(), 2u);
}

TEST_F(Achievements, ReportsBeforeTheConfirmationMayRepeat) {
  gameService->signedIn = true;
  prefs().SetInt("ERROR_404_KEY", 1);
  controller().CheckAchievements();
  // No frame has passed since the first check, so there is no mark yet and the achievement is sent
  // a second time.
  controller().CheckAchievements();
  EXPECT_EQ(gameService->reports.size(), 2u);
  Frames(1);
  // Two confirmations leave the mark at 1: it is set, not counted up.
  EXPECT_EQ(prefs().GetInt("achaacha_" + Find("9").id), 1);
}

}  // namespace
}  // namespace game_testing
