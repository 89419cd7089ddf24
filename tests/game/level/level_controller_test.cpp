// The level controller's set-up and counters: what it finds and prepares when the scene opens,
// the monsters and shots it counts, the pause menu and the back key, and leaving the level.
#include "engine/scene/engine.h"
#include "game/core/loading_screen_controller.h"
#include "engine/ui/text.h"
#include "game/ui/message_box_controller.h"
#include "game/ui/panel_base.h"
#include "game/animation/static_movie_clip.h"
#include "game/level/cannon_ball_controller.h"
#include "game/level/fire_controller.h"
#include "game/level/monstr_controller.h"
#include "game/level/piece_controller.h"
#include "game/level/level_fixture.h"
#include "platform/analytics.h"

namespace game_testing {
namespace {

using game::Constants;
using game::GameState;

TEST_F(LevelTest, OpeningALevelPreparesTheNightAndGivesTheCannonControlAfterAMoment) {
  // Set beforehand so that the zero expected later proves the level cleared it.
  prefs().SetInt(Constants::ADS_FLAG_1, 1);
  // An arbitrary value that differs from the starting one, so a counter the level forgot to reset
  // would still read 123.
  game::StaticMovieClip::orderStatic = game::CannonBallController::order = game::FireController::order =
      game::PieceController::order = game::MonstrController::order = 123;
  // Two monsters and one box make 2 + 4 = 6, the total both counters are checked against.
  LoadLevel({.monsters = 2, .boxes = 1});
  for (int order : {game::StaticMovieClip::orderStatic, game::CannonBallController::order, game::FireController::order,
                    game::PieceController::order, game::MonstrController::order})
    EXPECT_EQ(order, -30000) << "every drawing-order counter starts afresh";
  EXPECT_EQ(level()->totalMonstersOnTheLevel, 6) << "a monster box counts as four";
  EXPECT_EQ(level()->_totalMonsters, 6);
  EXPECT_EQ(eng::Time::timeScale(), 1.0f);
  EXPECT_NEAR(eng::Camera::main()->orthographicSize, 4.61f, 1e-4) << "the standard size for 16:9";

  // Background and sky switch as pairs: the night renderers are on and the day ones off when a
  // level opens.
  EXPECT_TRUE(level()->_backNightRenderer->enabled());
  EXPECT_TRUE(level()->_skyNightRenderer->enabled());
  EXPECT_FALSE(level()->_backDayRenderer->enabled());
  EXPECT_FALSE(level()->_skyDayRenderer->enabled());
  EXPECT_NEAR(level()->_skyNightRenderer->transform().localScale().x, 1.05f, 1e-6);
  EXPECT_EQ(level()->_theMoon->GetComponent<eng::SpriteRenderer>()->sortingLayer, "Moon");
  EXPECT_FALSE(level()->_theSun->GetComponent<eng::SpriteRenderer>()->enabled()) << "the sun waits below";
  // The end points are kept as plain positions, which is why they stay valid after the marker
  // objects are destroyed a frame later.
  EXPECT_EQ(level()->_endPointOfSun, (eng::Vec3{4, 3, 0}));
  EXPECT_EQ(level()->_endPointOfMoon, (eng::Vec3{-6, -4, 0}));
  Frames(1);
  EXPECT_EQ(eng::FindObject("EndPointForTheSun"), nullptr) << "the markers go";
  ASSERT_NE(hud(), nullptr);

  EXPECT_EQ(prefs().GetInt(Constants::ADS_FLAG_1), 0) << "the room-completed markers are cleared";
  // Preferences that are not dirty have no unsaved change left, so the clearing will survive a
  // restart.
  EXPECT_FALSE(prefs().dirty()) << "and saved";

  // Control comes 0.3 s after the start; the game state changes when the ambience starts.
  EXPECT_FALSE(cannon()->canControl);
  // The waits bracket the 0.3 s: still no control at 0.25 s, control at 0.35 s.
  Seconds(0.25);
  EXPECT_FALSE(cannon()->canControl);
  Seconds(0.1);
  EXPECT_TRUE(cannon()->canControl);
  // Control arrives before the game state changes, so for a while the cannon obeys although the
  // state is not LEVEL yet. Tests that need both wait 1.2 s after loading.
  EXPECT_NE(manager().gameState, GameState::LEVEL);
  Seconds(0.7);
  EXPECT_EQ(manager().gameState, GameState::LEVEL);
}

// How often a notification has been posted so far, with 0 for one never posted. The bus keeps
// counting across levels, so callers take the number before an action and compare the difference.
int Posted(std::string_view name) {
  const auto& counts = game::NotificationCenter::getI().postCounts();
  auto it = counts.find(name);
  return it == counts.end() ? 0 : it->second;
}

TEST_F(LevelTest, MonsterDeathsCountDownToOneWin) {
  // One play: what the level holds, how many deaths are posted, and whether that should win it.
  struct Case {
    int monsters, boxes, deaths;
    bool won;
  };
  // The cases cover a win on the last death, a level one death short, a box with three of its four
  // deaths and then all four, and more deaths than there are monsters.
  for (Case c : {Case{1, 0, 1, true}, Case{3, 0, 2, false}, Case{0, 1, 3, false}, Case{0, 1, 4, true},
                 Case{2, 0, 5, true}}) {
    SCOPED_TRACE(testing::Message() << c.monsters << " monsters, " << c.boxes << " boxes, " << c.deaths << " deaths");
    LoadLevel({.monsters = c.monsters, .boxes = c.boxes});
    // The manager outlives the levels loaded in this loop, so the deaths of the previous case have
    // to be cleared.
    manager().totalMonstersKilled = 0;
    int completedBefore = Posted(Constants::LEVEL_COMPLETED_NOTIFY);
    auto& bus = game::NotificationCenter::getI();
    // The deaths are posted back to back with no frame between them, so the counting and the win
    // must happen inside the notification.
    for (int i = 0; i < c.deaths; ++i) bus.postNotification(Constants::MONSTER_DEAD_NOTIFY, nullptr);
    EXPECT_EQ(level()->IsLevelPassed(), c.won);
    // The counter goes on falling after the win: two monsters and five deaths leave -3. A win test
    // of "zero or less" would therefore fire again on each extra death unless the passed state
    // stops it.
    EXPECT_EQ(level()->_totalMonsters, c.monsters + 4 * c.boxes - c.deaths);
    EXPECT_EQ(Posted(Constants::LEVEL_COMPLETED_NOTIFY) - completedBefore, c.won ? 1 : 0) << "the win runs once";
    if (c.won) {
      EXPECT_EQ(manager().gameState, GameState::WINNING);
      // With two monsters and five deaths, the win at the second death takes two away and the
      // other three remain. In an exact win nothing remains.
      EXPECT_EQ(manager().totalMonstersKilled, c.deaths - (c.monsters + 4 * c.boxes))
          << "the deaths up to the win went to the store; later ones wait for the next win";
      EXPECT_FALSE(cannon()->canControl);
      EXPECT_TRUE(cannon()->IsLevelPassed());
    } else {
      // Without a win no deaths are handed over, so the manager still holds them all.
      EXPECT_EQ(manager().totalMonstersKilled, c.deaths);
    }
  }
}

TEST_F(LevelTest, ThePauseMenuStopsTheLevelAndClosingItGivesControlBackLater) {
  LoadLevel();
  // Long enough for the cannon to have control and the state to be LEVEL, the starting point this
  // test needs.
  Seconds(1.2);
  ASSERT_TRUE(cannon()->canControl);
  auto& bus = game::NotificationCenter::getI();
  int pausesBefore = Posted(Constants::PAUSE_COUNTER_NOTIFY);
  // Posted twice in a row to show that a level already paused does not count another pause or open
  // another menu.
  bus.postNotification(Constants::LEVEL_PAUSE_NOTIFY, nullptr);
  bus.postNotification(Constants::LEVEL_PAUSE_NOTIFY, nullptr);
  EXPECT_EQ(Posted(Constants::PAUSE_COUNTER_NOTIFY) - pausesBefore, 1) << "a second pause does nothing";
  EXPECT_EQ(manager().gameState, GameState::PAUSE);
  EXPECT_FALSE(cannon()->canControl);
  EXPECT_TRUE(game::InitGame::Instance->levelPaused);
  EXPECT_EQ(eng::Mixer::Get().activeSnapshot(), "allEnablePaused");
  EXPECT_EQ(eng::Time::timeScale(), 0.0f);
  EXPECT_EQ(AnalyticsCount("Pause"), 1u);
  eng::SceneObject* menu = eng::FindObject("PauseMenu");
  ASSERT_NE(menu, nullptr);
  // With the time scale at zero game time stands still, so the menu can arrive only on real time.
  // The cannon must stay locked throughout.
  Seconds(1);  // the menu drops in on real time
  EXPECT_FALSE(cannon()->canControl);

  // State, pause flag, time scale and pause button come back within this call; the cannon alone
  // waits, so that the click which closes the menu does not also fire a shot.
  bus.postNotification(Constants::LEVEL_RESUME_NOTIFY, nullptr);
  EXPECT_EQ(manager().gameState, GameState::LEVEL);
  EXPECT_FALSE(game::InitGame::Instance->levelPaused);
  EXPECT_EQ(eng::Time::timeScale(), 1.0f);
  EXPECT_TRUE(hud()->IsPauseButtonEnabled());
  // A handle turns empty when its object is destroyed, whereas the raw pointer could not be tested
  // after the menu has gone.
  eng::Handle<eng::SceneObject> menuHandle(menu);
  Seconds(0.25);
  EXPECT_FALSE(cannon()->canControl);
  Seconds(0.1);
  EXPECT_TRUE(cannon()->canControl) << "0.3 s after the menu closed";
  Seconds(1);
  EXPECT_FALSE(menuHandle) << "the menu slid away and went";
}

TEST_F(LevelTest, PausingAnEliminatorLevelLeavesTheCannonAlone) {
  LoadLevel({.eliminator = true});
  Seconds(1.2);
  // If control were left off, the check after the pause could not tell "untouched" from "taken
  // away".
  cannon()->canControl = true;  // an eliminator level never gives it control; see that pausing does not touch it
  game::NotificationCenter::getI().postNotification(Constants::LEVEL_PAUSE_NOTIFY, nullptr);
  EXPECT_TRUE(cannon()->canControl);
}

// The log line serves as the probe: it is written when the level accepts the key, so an unchanged
// count means the key was ignored.
TEST_F(LevelTest, TheBackKeyOpensThePauseMenuOnlyWhenTheLevelIsReady) {
  LoadLevel();
  PressEscape();  // within 0.5 s of the start
  EXPECT_EQ(eng::FindObject("PauseMenu"), nullptr);
  Seconds(1.2);
  PressEscape();
  ASSERT_NE(eng::FindObject("PauseMenu"), nullptr);
  EXPECT_EQ(eng::Log::Count("back android button pressed"), 1u);
  EXPECT_EQ(manager().gameState, GameState::PAUSE);
  PressEscape();  // the menu is open: the level's back key does nothing
  EXPECT_EQ(eng::Log::Count("back android button pressed"), 1u);

  game::NotificationCenter::getI().postNotification(Constants::LEVEL_RESUME_NOTIFY, nullptr);
  // Two waits bracket the 1.1 s pause after closing: at 1.0 s the key is still ignored, at 1.2 s
  // it works again.
  Seconds(1.0);
  PressEscape();  // within 1.1 s of closing it
  EXPECT_EQ(eng::Log::Count("back android button pressed"), 1u);
  Seconds(0.2);
  PressEscape();
  EXPECT_EQ(eng::Log::Count("back android button pressed"), 2u);
}

TEST_F(LevelTest, GoingToTheBackgroundOpensThePauseMenuWithoutItsDropIn) {
  LoadLevel();
  // Called directly, before any time has passed, to show that going to the background during the
  // opening does not pause a level that is not ready.
  level()->SleepPauseMenu();  // too early: nothing
  EXPECT_EQ(eng::FindObject("PauseMenu"), nullptr);
  Seconds(1.2);
  // Takes the real route, through the engine's own application pause, instead of calling the
  // level.
  engine().SendApplicationPause(true);
  Frames(1);
  eng::SceneObject* menu = eng::FindObject("PauseMenu");
  ASSERT_NE(menu, nullptr);
  auto* panel = menu->GetComponentInChildren<game::PanelBase>();
  // The panel is in place after a single frame, neither waiting to drop nor moving, since the game
  // may be suspended before an animation could play.
  EXPECT_FALSE(panel->shouldDropDown);
  EXPECT_FALSE(panel->isSliding());
  EXPECT_FALSE(hud()->IsPauseButtonEnabled());
}

TEST_F(LevelTest, WithoutAPauseMenuTheLevelIsNotPaused) {
  // The level gets no pause menu, so a pause request must leave state, time and cannon as they
  // were; a frozen level would have no menu to resume it from.
  LoadLevel({.pauseMenu = false});
  Seconds(1.2);
  game::NotificationCenter::getI().postNotification(Constants::LEVEL_PAUSE_NOTIFY, nullptr);
  EXPECT_EQ(manager().gameState, GameState::LEVEL);
  EXPECT_EQ(eng::Time::timeScale(), 1.0f);
  EXPECT_TRUE(cannon()->canControl);
}

TEST_F(LevelTest, NextGoesToTheNextLevelUnlessTheRatingPromptIsDue) {
  LoadLevel({.rateMe = true});
  // Merely loading a level marked for rating stores that the prompt is due, before anything is
  // won.
  EXPECT_EQ(prefs().GetInt(Constants::SHOULD_SHOW_RATING_KEY), 1);
  Seconds(1.2);
  // The default level is won by this one death, which is what makes the prompt count as ready to
  // open.
  KillMonsters(1);
  EXPECT_TRUE(level()->ShouldOpenRatingPrompt());
  // This build has no rating panels: "next" goes straight on and the prompt stays due.
  game::NotificationCenter::getI().postNotification(Constants::NEXT_LEVEL_NOTIFY, nullptr);
  // The level number moves from 1 to 2 and the loading screen is handed scene 1-2, both inside the
  // notification. The "was shown" key stays 0, so the prompt can still appear later.
  EXPECT_EQ(prefs().GetInt("currentLevelKey"), 2);
  EXPECT_EQ(prefs().GetInt(Constants::RATING_WAS_SHOWED_KEY), 0);
  EXPECT_EQ(game::InitGame::Instance->loadingScreenController->tempSceneName, "1-2");
}

TEST_F(LevelTest, BackToTheSelectorLeavesTheLevelAndLaterHandlersDoNothing) {
  LoadLevel();
  Seconds(1.2);
  auto& bus = game::NotificationCenter::getI();
  // Pausing first stops time, so the time scale of 1 checked below proves that leaving the level
  // restores it.
  bus.postNotification(Constants::LEVEL_PAUSE_NOTIFY, nullptr);
  int before = Posted(Constants::BACK_TO_LEVEL_SELECTOR_NOTIFY);
  bus.postNotification(Constants::BACK_TO_LEVEL_SELECTOR_FROM_LEVEL, nullptr);
  EXPECT_EQ(Posted(Constants::BACK_TO_LEVEL_SELECTOR_NOTIFY) - before, 1);
  EXPECT_EQ(level(), nullptr) << "the level is released";
  EXPECT_EQ(eng::Time::timeScale(), 1.0f) << "time runs again for the loading screen";
  // The controller is released but these notifications can still arrive; they must pass without
  // reaching it.
  bus.postNotification(Constants::MONSTER_DEAD_NOTIFY, nullptr);
  bus.postNotification(Constants::SHOOT_CANNON_NOTIFY, nullptr);
  // Gives the loading screen time to finish before the active scene is checked.
  Seconds(3);
  EXPECT_EQ(engine().scenes().ActiveSceneName(), "_levelSelector");
}

TEST_F(LevelTest, ReplayStartsTheLevelAfreshAndReleasesTheOldController) {
  LoadLevel();
  Seconds(1.2);
  // One shot before the replay, so that the zero at the end shows a fresh count and not merely an
  // unused one.
  game::NotificationCenter::getI().postNotification(Constants::SHOOT_CANNON_NOTIFY, nullptr);
  game::NotificationCenter::getI().postNotification(Constants::LEVEL_PAUSE_NOTIFY, nullptr);
  // Replaying from a paused level has to undo the pause as well: the flag and the time scale are
  // checked before the new scene exists.
  level()->ResetLevelHandler();
  EXPECT_EQ(level(), nullptr);
  EXPECT_FALSE(game::InitGame::Instance->levelPaused);
  EXPECT_EQ(eng::Time::timeScale(), 1.0f);
  // The old controller is already gone, so the first non-null level is the new one.
  RunUntil([&] { return level() != nullptr; }, 5);
  ASSERT_NE(level(), nullptr);
  EXPECT_EQ(level()->GetShotedBombs(), 0) << "a new play";
}

TEST_F(LevelTest, TheRunReportShowsTheLevelCounters) {
  LoadLevel({.monsters = 2});
  // One shot and one death of two separate the counters: the remaining monsters drop to 1 while
  // the level's total stays at 2.
  game::NotificationCenter::getI().postNotification(Constants::SHOOT_CANNON_NOTIFY, nullptr);
  KillMonsters(1);
  auto report = engine().BuildReport();
  ASSERT_TRUE(report["level"].is_object());
  EXPECT_EQ(report["level"]["_totalMonsters"], 1);
  EXPECT_EQ(report["level"]["totalMonstersOnTheLevel"], 2);
  EXPECT_EQ(report["level"]["_shotedBombs"], 1);
  EXPECT_EQ(report["level"]["_collectedBombs"], 0);
  EXPECT_EQ(report["level"]["_levelPassed"], false);
  level()->ResetLevelHandler();
  // The entry is null, not a set of zeros or the last level's numbers, once the controller is
  // released.
  EXPECT_TRUE(engine().BuildReport()["level"].is_null()) << "no level runs";
}

TEST_F(LevelTest, ARatingPromptWithItsPanelsAsksOnceAndThenGoesOn) {
  // The box text carries "jopaX" where the amount belongs; the game must replace it, which the
  // check for "Take 50 bombs!" confirms.
  const char* box = R"({"object": {"name": "Box", "components": [
      {"type": "MessageBoxController", "messageText": {"ref": "text", "component": "Text"}}],
    "children": [{"id": "text", "name": "Text", "components": [{"type": "RectTransform"}, {"type": "Text", "text": "Take jopaX bombs!"}]}]}})";
  // Written under content/templates so that the fields below can name them as test/box and
  // test/rating. This has to happen before the level loads.
  dir_.Write("content/templates/test/box.json", box);
  dir_.Write("content/templates/test/rating.json",
             R"({"object": {"name": "RatingPanel", "components": [{"type": "RatingPanelController"}]}})");
  // Linking all three panel templates is what makes the prompt possible; without them "next" goes
  // straight on. One box template serves both the gift and the thank-you message.
  LoadLevel({.rateMe = true,
             .levelFields = {{"panelFreeBombsGivenTemplate", {{"template", "test/box"}}},
                             {"panelThanksForRatingTemplate", {{"template", "test/box"}}},
                             {"panelRatingTemplate", {{"template", "test/rating"}}}}});
  Seconds(1.2);
  KillMonsters(1);
  // Puts the win panel up at once instead of waiting for it, so there is a panel for the prompt to
  // hide.
  level()->_ShowWinPanel();
  auto& bus = game::NotificationCenter::getI();
  bus.postNotification(Constants::NEXT_LEVEL_NOTIFY, nullptr);
  EXPECT_EQ(manager().gameState, GameState::RATING);
  EXPECT_FALSE(level()->_winPanel->activeSelf()) << "the win panel steps aside";
  // The showing is recorded in the preferences under two keys and in the device saves, as soon as
  // the first box opens and before the player answers.
  EXPECT_EQ(prefs().GetInt(Constants::RATING_WAS_SHOWED_KEY), 1);
  EXPECT_EQ(prefs().GetInt(Constants::RATING_WAS_SHOWED_LOCAL_KEY), 1);
  EXPECT_EQ(manager().deviceDataSaves.Get(Constants::RATING_WAS_SHOWED_KEY), 1);
  EXPECT_TRUE(game::LevelController::skipNextBreakStep);
  EXPECT_EQ(AnalyticsCount("Rating popup"), 1u);
  auto* first = engine().world().FindObjectOfType<game::MessageBoxController>();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->messageText->text, "Take 50 bombs!");
  EXPECT_EQ(prefs().GetInt("currentLevelKey"), 1) << "not yet on";

  // The steps form a chain: closing the gift box brings the rating panel, the thanks replace that
  // panel with a second box, and closing this one moves on to the next level.
  first->CloseMessageBox();
  Frames(1);
  ASSERT_NE(eng::FindObject("RatingPanel"), nullptr) << "then the rating panel";
  level()->ThanksForRating();
  Frames(1);
  EXPECT_EQ(eng::FindObject("RatingPanel"), nullptr);
  // Searched for anew, because this is another object made from the same template and the first
  // box has been closed.
  auto* thanks = engine().world().FindObjectOfType<game::MessageBoxController>();
  ASSERT_NE(thanks, nullptr);
  EXPECT_FALSE(thanks->destroyBoxWhenClose) << "the thank-you box is kept";
  thanks->CloseMessageBox();
  EXPECT_EQ(prefs().GetInt("currentLevelKey"), 2) << "closing it goes to the next level";
  EXPECT_FALSE(level()->ShouldOpenRatingPrompt()) << "asked once";
}

TEST_F(LevelTest, AnEliminatorLevelTapsWhileItIsPlayed) {
  // The level has no cannon, so taps are the only input; a bare sound source is added for the tap
  // sound to play on.
  LoadLevel({.cannon = false, .eliminator = true,
             .extraObjects = nlohmann::json::array({{{"id", "tapAS"}, {"name", "tapAS"}, {"components", nlohmann::json::array({{{"type", "SoundSource"}}})}}}),});
  // The source is found by its name and linked to the level by hand.
  for (auto* s : eng::Engine::Get().world().FindObjectsOfType<eng::SoundSource>())
    if (s->gameObject().name() == "tapAS") level()->eliminatorTapAS = s;
  // A short clip of 800 samples, or 0.1 s, with a name of its own so that its plays can be counted
  // in the audio records.
  level()->eliminatorTapAS->clip = eng::SoundClip::FromSamples("tapSound", std::vector<int16_t>(800, 100), 1, 8000);
  Click();
  EXPECT_EQ(audio().RecordsOf(eng::AudioRecord::Kind::Play, "tapSound").size(), 0u) << "not before the level plays";
  Seconds(1.2);
  // Two clicks must give two plays, so a second tap is not swallowed while the first sound may
  // still be going.
  Click();
  Click();
  EXPECT_EQ(audio().RecordsOf(eng::AudioRecord::Kind::Play, "tapSound").size(), 2u);
  // This death wins the level, and the click after it must leave the count at two.
  KillMonsters(1);
  Click();
  EXPECT_EQ(audio().RecordsOf(eng::AudioRecord::Kind::Play, "tapSound").size(), 2u) << "not once won";
}

}  // namespace
}  // namespace game_testing
