// A level on the shipped content, from the first shot to the next level: a shot into a monster
// wins, the result is stored and "next" opens the next level; the sunrise's skip; monster deaths
// counted, a monster box as four.
#include "e2e/level_scene_fixture.h"
#include "game/core/loading_screen_controller.h"
#include "game/level/cannon_ball_controller.h"
#include "game/level/cannon_controller.h"
#include "game/level/monstr_controller.h"
#include "game/level/tutorial_hand_controller.h"

namespace e2e {
namespace {

using game::Constants;

// One aimed shot is followed from the drag to the next level. Later checks lean on earlier ones:
// the best result needs exactly one bomb, and the panel's time is measured from the frame on which
// the win is first seen.
TEST_F(LevelScene, AShotIntoTheMonsterWinsStoresTheResultAndNextOpensTheNextLevel) {
  Load();
  Seconds(1);
  // Drag from the cannon towards the monster and let go: the barrel turns and fires.
  Script(json::array({{{"t", 0.0}, {"type", "drag"}, {"from", {-4.5, -2.2}}, {"to", {-2.6, -2.5}}, {"duration", 0.3}}}));
  bool won = RunUntil([&] { return level()->IsLevelPassed(); }, 6);
  ASSERT_TRUE(won) << "the bomb killed the monster";
  double wonAt = Now();
  EXPECT_EQ(level()->GetShotedBombs(), 1);
  EXPECT_EQ(manager().gameState, game::GameState::WINNING);
  EXPECT_EQ(prefs().GetInt("c1-1"), static_cast<int>(game::LevelState::PASSED_4)) << "one shot: the medal";
  EXPECT_EQ(prefs().GetInt("c1-2"), static_cast<int>(game::LevelState::OPENED));
  // The store keeps whole seconds, so the live level time is cut the same way: 4.9 would be
  // compared as 4.
  EXPECT_EQ(prefs().GetInt("levelTime_1-1"), static_cast<int>(level()->levelTime()));
  EXPECT_EQ(engine().BuildReport()["level"]["_levelPassed"], true);

  ASSERT_TRUE(RunUntil([&] { return panel() != nullptr; }, 12));
  // The parts add up to 8.5 seconds, which the 12-second limit above leaves room for.
  EXPECT_NEAR(Now() - wonAt, 3 + 1.5 + 4, 0.05) << "the sunrise, daylight, then the win panel";
  // The panel exists before its medal shows, so the click on "next" waits for the medal and half a
  // second more.
  ASSERT_TRUE(RunUntil([&] { return Visible("Medal"); }, 10));
  Seconds(0.5);
  ClickOn("NextLevelButton");
  // The stored number is the level within the room, while the loading screen is given the whole
  // scene name: 2 and "1-2".
  EXPECT_EQ(prefs().GetInt("currentLevelKey"), 2);
  EXPECT_EQ(game::InitGame::Instance->loadingScreenController->tempSceneName, "1-2");
  EXPECT_FALSE(prefs().GetString(Constants::ICLOUD_SAVES_KEY).empty());
}

TEST_F(LevelScene, ARecoilStartedBeforeTheWinReleasesNoBombAndThePanelShowsTheStoredResult) {
  Load();
  Seconds(1);
  auto& bus = game::NotificationCenter::getI();
  // Posting the notification by hand raises the shot count without firing anything, so the win
  // below has its one shot and no flying bomb.
  bus.postNotification(Constants::SHOOT_CANNON_NOTIFY, nullptr);  // one counted shot: the medal
  auto* cannon = engine().world().FindObjectOfType<game::CannonController>();
  ASSERT_NE(cannon, nullptr);
  // No frame runs between this call and the death on the next line, so the win lands while the
  // recoil is still under way.
  cannon->ShootToPoint({-2.6f, -2.5f, 0});  // the recoil starts; its bomb would leave on its third frame
  level()->_DeadMonster(nullptr);            // and the last monster dies meanwhile
  Seconds(0.5);
  EXPECT_TRUE(engine().world().FindObjectsOfType<game::CannonBallController>().empty()) << "no bomb left the barrel";
  // The single post is the test's own; the interrupted recoil must not add a second.
  EXPECT_EQ(bus.postCounts().at(std::string(Constants::SHOOT_CANNON_NOTIFY)), 1);
  EXPECT_EQ(level()->GetShotedBombs(), 1);
  EXPECT_EQ(prefs().GetInt("c1-1"), static_cast<int>(game::LevelState::PASSED_4));

  Seconds(1);
  // The tap comes about 1.5 seconds after the win (0.5 + 1) and is accepted; the next test finds
  // one at 1.3 seconds still refused.
  ClickAt({100, 400});  // skips the sunrise
  ASSERT_NE(panel(), nullptr);
  Frames(1);
  EXPECT_EQ(panel()->_scullCount, 3);
  EXPECT_TRUE(panel()->_isNeedMedal) << "the panel shows what the store holds";
  // The loop keeps the last matching event. Both a missing event and an event without "bombs"
  // leave -1, so either fails the check for 1.
  int shotsSent = -1;
  for (const auto& e : platform::Analytics::Get().events())
    if (e.name == "Shoted Bombs") shotsSent = e.parameters.value("bombs", -1);
  EXPECT_EQ(shotsSent, 1);
}

TEST_F(LevelScene, TheSunriseCanBeSkippedOnlyAfterItsPause) {
  Load();
  Seconds(1);
  level()->_DeadMonster(nullptr);  // a scripted death
  double wonAt = Now();
  Seconds(1.3);
  ClickAt({100, 400});
  EXPECT_EQ(panel(), nullptr) << "too early";
  // The wait is counted from the win, so time used by the first click does not shift the second.
  // At 3.6 seconds the panel is far from opening by itself, which the first test sees at 8.5, so a
  // panel here comes from the tap.
  RunUntil([&] { return Now() - wonAt >= 3.6; }, 5);
  // The position is taken just before the tap. The limit of 0.2 below allows for the little the
  // moon may still move until the skip takes hold.
  eng::Vec3 moon = eng::FindObject("theMoon")->transform().position();
  ClickAt({100, 400});
  ASSERT_NE(panel(), nullptr) << "the tap opens the win panel at once";
  EXPECT_TRUE(level()->GetWinProcessWasSkipped());
  Seconds(2);
  EXPECT_LT((eng::FindObject("theMoon")->transform().position() - moon).Length(), 0.2f)
      << "the moon stops where it was";
  // Two taps were made, and the one that came too early must leave no event.
  EXPECT_EQ(Events("Skip Sunrise"), 1u);
}

TEST_F(LevelScene, AMonsterBoxCountsAsFourAndExtraDeathsWinOnlyOnce) {
  // A box holding five monsters: the level counts four.
  json inside = json::array();
  // The boxed monsters start inactive, so the level has to count the box itself when it loads.
  for (int i = 0; i < 5; ++i)
    inside.push_back({{"template", "monsters/green"}, {"name", "green (boxed " + std::to_string(i + 1) + ")"},
                      {"active", false}, {"position", {0.5 * i, 0}}});
  SceneOptions o;
  o.monsters = json::array({{{"name", "box"}, {"tag", "MonstersBox"}, {"position", {1, -2.9}}, {"children", inside}}});
  Load(o);
  EXPECT_EQ(level()->totalMonstersOnTheLevel, 4);
  Seconds(1);
  eng::SceneObject* box = eng::FindObject("box");
  std::vector<game::MonstrController*> boxed;
  for (eng::Transform* t : box->transform().children()) {
    // The monsters are switched on first and given two frames before any of them is killed.
    t->gameObject().SetActive(true);
    boxed.push_back(t->gameObject().GetComponent<game::MonstrController>());
  }
  Frames(2);
  int completed = 0;
  for (size_t i = 0; i < boxed.size(); ++i) {
    boxed[i]->MonstrInMechanism();
    Frames(1);
    // The count of 4 falls to 3, 2 and 1 for i = 0 to 2 and reaches 0 at i = 3, the fourth death.
    // The level then stays passed for the fifth.
    EXPECT_EQ(level()->IsLevelPassed(), i >= 3) << "after death " << i + 1;
    // Looking up a name that was never posted with at() would throw, so count() is asked first;
    // until the win there may be no entry.
    completed = game::NotificationCenter::getI().postCounts().count("LEVEL_COMPLETED_NOTIFY")
                    ? game::NotificationCenter::getI().postCounts().at("LEVEL_COMPLETED_NOTIFY")
                    : 0;
  }
  EXPECT_EQ(completed, 1) << "the fifth death does not win again";
  // The counter keeps falling after the win: 4 - 5 = -1. A win must therefore not be repeated
  // merely because the count is at or below zero.
  EXPECT_EQ(level()->_totalMonsters, -1);
  EXPECT_EQ(prefs().GetInt("TOTAL_MONSTERS_KILLED_KEY"), 4);
}

TEST_F(LevelScene, InATutorialTheCannonFiresOnlyThroughTheHandAndItsTapWins) {
  SceneOptions o;
  o.levelFields = {{"tutorialLevel", true}};
  // The controller refers to the hand by the id "hand1", which must match the id of the second
  // object. The hand stands at (-2.6, -2.5), the point the first test shoots at to kill the
  // monster.
  o.extra = json::array({{{"template", "level/tutorialHands"},
                          {"components", json::array({{{"type", "HandsTutorialController"},
                                                       {"_hands", json::array({{{"ref", "hand1"}, {"component", "TutorialHandController"}}})}}})}},
                         {{"id", "hand1"}, {"template", "level/tutorialHand"}, {"position", {-2.6, -2.5}}}});
  Load(o);
  Seconds(1);
  // A drag and release away from the hand: the cannon takes no direct touches here.
  Script(json::array({{{"t", 0.0}, {"type", "drag"}, {"from", {-4.5, -2.2}}, {"to", {-1.0, -1.0}}, {"duration", 0.3}}}));
  Seconds(1);
  EXPECT_EQ(level()->GetShotedBombs(), 0);
  auto* hand = eng::FindObject("tutorialHand (hand)");
  ASSERT_NE(hand, nullptr) << "the hand shows";
  auto* handScript = hand->GetComponent<game::TutorialHandController>();
  EXPECT_EQ(handScript->_firstAnimationChild->color.a, 1.0f) << "faded in";
  EXPECT_FALSE(handScript->_isExposed);
  // The tap lands 0.1 beside the hand's centre on both axes, so it hits the hand without needing
  // its exact middle.
  Script(json::array({{{"t", 0.0}, {"type", "tap"}, {"world", {-2.5, -2.4}}}}));
  ASSERT_TRUE(RunUntil([&] { return level()->IsLevelPassed(); }, 6));
  EXPECT_EQ(level()->GetShotedBombs(), 1);
  EXPECT_EQ(prefs().GetInt("c1-2"), static_cast<int>(game::LevelState::OPENED));
  Seconds(1);
  EXPECT_EQ(eng::FindObject("tutorialHand (hand)"), nullptr) << "the tapped hand went";
}

}  // namespace
}  // namespace e2e
