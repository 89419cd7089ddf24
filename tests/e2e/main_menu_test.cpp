// The main menu on its real scene: the back key and the quit question, panels opened once, the
// share label, the eliminator button's wiggle and its missing selector, the saw under a panel,
// and play leading to the rooms.
#include "menus_fixture.h"

#include "engine/base/log.h"
#include "engine/render/device_facts.h"
#include "engine/scene/engine.h"
#include "engine/time/tween.h"
#include "engine/ui/text.h"
#include "game/core/constants.h"
#include "game/ui/achievements_panel.h"
#include "game/ui/main_menu_controller.h"
#include "game/ui/main_menu_saw_movie_clip.h"
#include "game/ui/main_menu_windows.h"
#include "game/ui/options_panel_controller.h"

namespace menus_testing {
namespace {

using game::Constants;
using game::GameState;
using game::MainMenuController;

class MainMenu : public MenusTest {
 protected:
  MainMenuController* menu() { return FindComponent<MainMenuController>("MainMenu"); }
};

TEST_F(MainMenu, TheBackKeyAsksToQuitOnlyOverTheBareMenu) {
  StartGame();
  ASSERT_NE(menu(), nullptr);
  EXPECT_EQ(manager().gameState, GameState::MAIN_MENU);

  // Options open: the back key closes them, and asks nothing.
  ASSERT_TRUE(Click("OptionsButton"));
  Frames(2);
  ASSERT_NE(menu()->optionsPanel(), nullptr);
  EXPECT_EQ(manager().gameState, GameState::OPTIONS);
  PressKey(eng::Key::Escape);
  EXPECT_EQ(menu()->quitMessage(), nullptr);
  EXPECT_EQ(menu()->optionsPanel(), nullptr);
  EXPECT_EQ(manager().gameState, GameState::MAIN_MENU);
  Seconds(1);
  EXPECT_EQ(Find("OptionsPanel"), nullptr) << "the panel slides out and goes";

  // Nothing open: the question comes; the back key on it closes it.
  PressKey(eng::Key::Escape);
  ASSERT_NE(menu()->quitMessage(), nullptr);
  Frames(2);
  PressKey(eng::Key::Escape);
  Frames(1);
  EXPECT_EQ(menu()->quitMessage(), nullptr);
  EXPECT_EQ(Find("QuitGameMessage"), nullptr);

  // Its "no" closes it too; a second back key opens it again.
  PressKey(eng::Key::Escape);
  ASSERT_NE(menu()->quitMessage(), nullptr);
  Frames(2);
  ASSERT_TRUE(Click("NoButton"));
  Frames(1);
  EXPECT_EQ(menu()->quitMessage(), nullptr);
}

TEST_F(MainMenu, OptionsOpenOnceAtATimeAndKeepTheSawStill) {
  StartGame();
  ASSERT_TRUE(Click("OptionsButton"));
  eng::SceneObject* first = menu()->optionsPanel();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(MainMenuController::uiOverManuPresent);
  menu()->OpenOptions();
  EXPECT_EQ(menu()->optionsPanel(), first);
  EXPECT_EQ(EventCount("Options"), 1u);

  // Every try of the saw comes while the options cover the menu: it never spins.
  auto* saw = FindComponent<game::MainMenuSawMovieClip>("menuSaw");
  ASSERT_NE(saw, nullptr);
  for (int i = 0; i < 40; ++i) saw->TryToSpin();
  EXPECT_EQ(saw->spins(), 0);

  menu()->_CloseOptions(nullptr);
  EXPECT_FALSE(MainMenuController::uiOverManuPresent);
  int spins = 0;
  for (int i = 0; i < 40; ++i) saw->TryToSpin();
  spins = saw->spins();
  EXPECT_GT(spins, 5) << "about half of the tries spin it";
  EXPECT_LT(spins, 35);
  EXPECT_TRUE(eng::TweenService().IsRunning(&saw->gameObject(), "rotateSawTween"));
}

TEST_F(MainMenu, TheShareLabelStaysHiddenOnceShared) {
  StartGame();
  auto* label = FindComponent<eng::Text>("BombsForSharing");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text, "+50");
  ASSERT_TRUE(Click("ShareButton"));
  Frames(1);
  EXPECT_EQ(Find("BombsForSharing"), nullptr) << "hidden at once";
  EXPECT_EQ(Find("ShareBadge"), nullptr);
  EXPECT_EQ(prefs().GetInt("ERROR_404_KEY"), 1);
  EXPECT_EQ(prefs().GetInt("ERROR_404_LOCAL_KEY"), 1);
  EXPECT_NE(prefs().GetString("ICLOUD_SAVES_KEY").find("ERROR_404_KEY#1$"), std::string::npos);
  EXPECT_EQ(EventCount("Facebook"), 1u);
  // The desktop has no social app: the publisher's page opens in the browser a second later.
  EXPECT_TRUE(openedLinks.empty());
  Seconds(1.2);
  ASSERT_EQ(openedLinks.size(), 1u);
  EXPECT_EQ(openedLinks[0], "https://larkmoor.games");
}

TEST_F(MainMenu, TheShareLabelIsHiddenAtTheNextStartAndShowsTheTunedNumber) {
  StartGame();
  prefs().SetInt("ERROR_404_KEY", 1);
  Seconds(0.6);
  EXPECT_EQ(Find("BombsForSharing"), nullptr) << "the shared mark hides the label within half a second";
  prefs().SetInt("ERROR_404_KEY", 0);
  Constants::BOMBS_FOR_SHARING = 70;
  Seconds(0.6);
  auto* label = FindComponent<eng::Text>("BombsForSharing");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text, "+70");
}

TEST_F(MainMenu, TheEliminatorButtonWigglesFromTheSecondStartUntilItsFirstVisit) {
  StartGame();
  eng::SceneObject* button = Find("EliminatorButton");
  ASSERT_NE(button, nullptr);
  EXPECT_FALSE(eng::TweenService().IsRunning(button, "shakePlusTween")) << "not on the first start";
  // A second start: the menu again, with the second-start mark.
  ASSERT_TRUE(prefs().HasKey("GAME_WAS_STARTED_SECOND_TIME_KEY") == false);
  prefs().SetInt("GAME_WAS_STARTED_SECOND_TIME_KEY", 1);
  engine().scenes().LoadScene(std::string(Constants::SCENE_MAIN_MENU));
  ASSERT_TRUE(WaitForScene(std::string(Constants::SCENE_MAIN_MENU)));
  button = Find("EliminatorButton");
  EXPECT_TRUE(eng::TweenService().IsRunning(button, "shakePlusTween"));
  // After one visit it never wiggles again.
  prefs().SetInt("OPENED_ELIMINATOR_LEVELS_KEY", 1);
  engine().scenes().LoadScene(std::string(Constants::SCENE_MAIN_MENU));
  ASSERT_TRUE(WaitForScene(std::string(Constants::SCENE_MAIN_MENU)));
  EXPECT_FALSE(eng::TweenService().IsRunning(Find("EliminatorButton"), "shakePlusTween"));
}

TEST_F(MainMenu, WithoutTheEliminatorSelectorItsButtonLogsAndTheMenuStays) {
  UnshipScene("_levelsEliminatorSelector");
  StartGame();
  ASSERT_TRUE(Click("EliminatorButton"));
  Seconds(1);
  EXPECT_TRUE(eng::Log::Contains("are not in this build"));
  EXPECT_EQ(engine().scenes().ActiveSceneName(), "_mainMenu");
  EXPECT_FALSE(prefs().HasKey("OPENED_ELIMINATOR_LEVELS_KEY"));
  ASSERT_NE(menu(), nullptr) << "the menu still works";
  ASSERT_TRUE(Click("OptionsButton"));
  EXPECT_NE(menu()->optionsPanel(), nullptr);
}

TEST_F(MainMenu, PlayLeadsToTheRoomsAndTheBackKeyThere) {
  StartGame();
  ASSERT_TRUE(Click("PlayButton"));
  EXPECT_EQ(EventCount("Play Cannon Game"), 1u);
  EXPECT_FALSE(Click("OptionsButton") && menu()->optionsPanel()) << "nothing else is taken on the way out";
  ASSERT_TRUE(WaitForScene("_roomSelector"));
  EXPECT_EQ(manager().gameState, GameState::ROOM_SELECTOR);
  Seconds(0.5);
  PressKey(eng::Key::Escape);
  ASSERT_TRUE(WaitForScene("_mainMenu"));
  EXPECT_EQ(manager().gameState, GameState::MAIN_MENU);
}

TEST_F(MainMenu, TheAchievementsButtonShowsTheServicesScreenAndItsBackKeyAsksNothing) {
  gameService->signInResult = platform::SignInResult::Success;
  StartGame();
  ASSERT_TRUE(gameService->signedIn);
  ASSERT_TRUE(Click("AchievementsButton"));
  Frames(2);
  EXPECT_EQ(gameService->achievementsShown, 1);
  EXPECT_EQ(EventCount("Achievements"), 1u);
  ASSERT_TRUE(game::AchievementsPanel::Instance);
  // The back key closes the screen; the quit question does not come with it.
  PressKey(eng::Key::Escape);
  Frames(2);
  EXPECT_FALSE(game::AchievementsPanel::Instance);
  EXPECT_EQ(menu()->quitMessage(), nullptr);
}

TEST_F(MainMenu, LowDevicesGoWithoutTheLitWindows) {
  StartGame();
  ASSERT_TRUE(manager().isLowDevice);
  EXPECT_EQ(Find("CastleWindows"), nullptr);
  EXPECT_NE(Find("menuFire (1)"), nullptr) << "the torches stay";
}

TEST_F(MainMenu, WindowsStartDarkAndLightUpNowAndThen) {
  eng::DeviceFacts facts = eng::DeviceFacts::Get();
  facts.maxTextureSize = 16384;
  eng::DeviceFacts::Override(facts);
  StartGame();
  ASSERT_FALSE(manager().isLowDevice);
  auto* window = FindComponent<game::MainMenuWindows>("menuWindows (1)");
  ASSERT_NE(window, nullptr);
  auto* clip = window->GetAnimationOfMovieClip();
  ASSERT_NE(clip, nullptr);
  EXPECT_FALSE(clip->isPlaying()) << "dark at first";
  // The first light comes after 3 or 4 and then 3 to 10 whole seconds.
  Seconds(5.9);
  EXPECT_FALSE(clip->isPlaying());
  bool lit = false;
  for (int i = 0; i < 60 * 9 && !lit; ++i) {
    Frames(1);
    lit = clip->isPlaying();
  }
  EXPECT_TRUE(lit);
}

}  // namespace
}  // namespace menus_testing
