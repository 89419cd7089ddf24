// The pause menu over the real first level: its label, the switches and their refresh on the
// game-wide tick, the back key, replay and back to the levels, each acting once.
#include "menus_fixture.h"

#include "engine/scene/engine.h"
#include "engine/time/time.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/core/constants.h"
#include "game/core/level_controller_base.h"
#include "game/ui/pause_menu_controller.h"

namespace menus_testing {
namespace {

using game::GameState;
using game::PauseMenuController;

TEST(PauseMenuLabel, NamesTheLevelOrTheEliminatorLevel) {
  struct Case {
    bool eliminator;
    int room, level, eliminatorLevel;
    const char* label;
  };
  for (const Case& c : {Case{true, 1, 1, 7, "- 7 -"}, Case{false, 2, 3, 9, "2-3"}, Case{false, 1, 20, 1, "1-20"}})
    EXPECT_EQ(PauseMenuController::LevelLabel(c.eliminator, c.room, c.level, c.eliminatorLevel), c.label);
}

class PauseMenu : public MenusTest {
 protected:
  // Level 1-1 from the main menu, played until its controls are live, then paused.
  void PauseLevelOne() {
    StartGame();
    prefs().SetInt("currentRoom", 1);
    prefs().SetInt("currentLevelKey", 1);
    manager()._StartLevel(nullptr);
    ASSERT_TRUE(WaitForScene("1-1"));
    for (int i = 0; i < 6 * 60 && manager().gameState != GameState::LEVEL; ++i) Frames(1);
    ASSERT_EQ(manager().gameState, GameState::LEVEL);
    Seconds(1.5);
    ASSERT_TRUE(Click("PauseTouchArea"));
    Frames(2);
    ASSERT_EQ(manager().gameState, GameState::PAUSE);
    ASSERT_NE(menu(), nullptr);
  }
  PauseMenuController* menu() { return FindComponent<PauseMenuController>("PauseMenu"); }
  bool OffShown(const std::string& button) {
    eng::Transform* off = Find(button)->transform().Find("off");
    return off && off->gameObject().activeSelf();
  }
};

TEST_F(PauseMenu, ShowsTheLevelAndKeepsItsSwitchesUpToDate) {
  PauseLevelOne();
  EXPECT_EQ(FindComponent<eng::Text>("LevelNumber")->text, "1-1");
  EXPECT_EQ(eng::Time::timeScale(), 0.0f);
  EXPECT_FALSE(OffShown("MusicButton"));
  ASSERT_TRUE(Click("MusicButton"));
  EXPECT_TRUE(OffShown("MusicButton"));
  EXPECT_EQ(LastEvent("Music Turn")["state"], "off");
  // Changed elsewhere (a cloud merge): the next tick of the game-wide counter, in real time
  // while the game stands still, redraws the switch.
  prefs().SetInt("SOUND_SETTING_KEY", 0);
  EXPECT_FALSE(OffShown("SoundButton"));
  Seconds(1.1);
  EXPECT_TRUE(OffShown("SoundButton"));
  EXPECT_EQ(FindComponent<eng::Image>("SoundButton")->color, game::Constants::HALF_ENABLED_COLOR);
}

TEST_F(PauseMenu, TheBackKeyResumesOnce) {
  PauseLevelOne();
  PressKey(eng::Key::Escape);
  EXPECT_EQ(manager().gameState, GameState::LEVEL);
  EXPECT_EQ(eng::Time::timeScale(), 1.0f);
  EXPECT_FALSE(menu() && menu()->canInteract());
  Seconds(1);
  EXPECT_EQ(Find("PauseMenu"), nullptr) << "it slides away";
}

TEST_F(PauseMenu, ReplayActsOnce) {
  PauseLevelOne();
  ASSERT_TRUE(Click("ResetButton"));
  Click("ResetButton");
  Click("LevelsButton");
  EXPECT_EQ(EventCount("Reset Level in pause"), 1u);
  EXPECT_EQ(LastEvent("Reset Level in pause")["level"], "reset cannon level 1-1");
  EXPECT_EQ(eng::Time::timeScale(), 1.0f);
  // The level loads again (behind the loading screen) and no way back to the levels was taken.
  for (int i = 0; i < 3 * 60 && game::LevelControllerBase::Running() == nullptr; ++i) Frames(1);
  EXPECT_EQ(engine().scenes().ActiveSceneName(), "1-1");
  EXPECT_NE(game::LevelControllerBase::Running(), nullptr);
}

TEST_F(PauseMenu, BackToTheLevelsActsOnce) {
  PauseLevelOne();
  ASSERT_TRUE(Click("LevelsButton"));
  Click("ResetButton");
  EXPECT_EQ(EventCount("Reset Level in pause"), 0u);
  ASSERT_TRUE(WaitForScene("_levelSelector"));
  EXPECT_EQ(manager().gameState, GameState::LEVEL_SELECTOR);
  EXPECT_EQ(eng::Time::timeScale(), 1.0f);
}

}  // namespace
}  // namespace menus_testing
