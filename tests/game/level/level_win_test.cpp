// The win of an ordinary level: the result stored, the sunrise and its timings, the skip, and
// the level time that the progress model keeps.
#include "engine/time/tween.h"
#include "game/level/level_fixture.h"
#include "platform/analytics.h"

namespace game_testing {
namespace {

using game::Constants;

constexpr double kFrame = 1.0 / 60;

class LevelWin : public LevelTest {
 protected:
  // Loads the level, lets the ambience start and kills its one monster; returns the win's time.
  double Win(LevelOptions options = {}) {
    LoadLevel(options);
    Seconds(1.2);
    KillMonsters(options.monsters);
    EXPECT_TRUE(level()->IsLevelPassed());
    return GameTime();
  }
};

TEST_F(LevelWin, TheWinStoresTheResultAndOpensTheNextLevel) {
  LoadLevel();
  auto& bus = game::NotificationCenter::getI();
  for (int i = 0; i < 4; ++i) bus.postNotification(Constants::SHOOT_CANNON_NOTIFY, nullptr);
  EXPECT_EQ(level()->GetShotedBombs(), 4);
  EXPECT_FALSE(prefs().dirty()) << "each counted shot stores the save dictionary";
  Seconds(2.5);
  KillMonsters(1);
  EXPECT_EQ(prefs().GetInt("c1-1"), static_cast<int>(game::LevelState::PASSED_2)) << "4 shots: two skulls";
  EXPECT_EQ(prefs().GetInt("c1-2"), static_cast<int>(game::LevelState::OPENED));
  EXPECT_EQ(prefs().GetInt("levelTime_1-1"), 2);
  EXPECT_EQ(manager().deviceDataSaves.Get("c1-1"), static_cast<int>(game::LevelState::PASSED_2));
  EXPECT_FALSE(hud()->IsPauseButtonEnabled());
  EXPECT_TRUE(game::InitGame::Instance->dontStartMusicWhenValidation);
}

TEST_F(LevelWin, TheLevelTimeCountsGameSecondsWithoutThePause) {
  LoadLevel();
  Seconds(2.5);
  auto& bus = game::NotificationCenter::getI();
  bus.postNotification(Constants::LEVEL_PAUSE_NOTIFY, nullptr);
  ASSERT_EQ(eng::Time::timeScale(), 0.0f);
  Seconds(3);
  bus.postNotification(Constants::LEVEL_RESUME_NOTIFY, nullptr);
  Seconds(1);
  KillMonsters(1);
  EXPECT_EQ(level()->GetSecondsPassedFromTheBegginningOfTheLevel(), 3);
  EXPECT_EQ(prefs().GetInt("levelTime_1-1"), 3);
  Seconds(5);
  EXPECT_EQ(level()->GetSecondsPassedFromTheBegginningOfTheLevel(), 3) << "the clock stops at the win";
}

TEST_F(LevelWin, TheSunriseComesThreeSecondsAfterTheWinAndEndsInTheWinPanel) {
  double won = Win();
  double sunriseAt = -1, dayAt = -1;
  // Watch the sunrise and the daylight through the level's own flags.
  for (int i = 0; i < 60 * 10 && !WinPanel(); ++i) {
    Frames(1);
    if (sunriseAt < 0 && level()->isSunriseStarted) sunriseAt = GameTime();
    if (dayAt < 0 && level()->_isSunrising) dayAt = GameTime();
  }
  ASSERT_NE(WinPanel(), nullptr);
  EXPECT_NEAR(sunriseAt - won, 3.0, 1.5 * kFrame);
  EXPECT_NEAR(dayAt - sunriseAt, 1.5, 1.5 * kFrame);
  EXPECT_NEAR(WinPanel()->createdAt - dayAt, 4.0, 1.5 * kFrame);
  // By then the moon has set and the sun has risen, and the night layers have faded.
  EXPECT_EQ(level()->_theSun->transform().position(), (eng::Vec3{4, 3, 0}));
  EXPECT_EQ(level()->_theMoon->transform().position(), (eng::Vec3{-6, -4, 0}));
  EXPECT_TRUE(level()->_theSun->GetComponent<eng::SpriteRenderer>()->enabled());
  EXPECT_TRUE(level()->_backDayRenderer->enabled());
  EXPECT_TRUE(level()->_skyDayRenderer->enabled());
  EXPECT_LT(level()->_backNightRenderer->color.a, 0.01f);
  EXPECT_LT(level()->_skyNightRenderer->color.a, 0.01f);
  EXPECT_FALSE(level()->GetWinProcessWasSkipped());
  EXPECT_GE(audio().RecordsOf(eng::AudioRecord::Kind::Play, "sounds/winKoko").size(), 1u) << "the win jingle";
}

TEST_F(LevelWin, ATapSkipsTheSunriseOnlyAfterItsPauseAndLeavesItWhereItWas) {
  double won = Win();
  // Before the pause a tap does nothing.
  Seconds(1.0);
  Click();
  EXPECT_EQ(WinPanel(), nullptr);
  EXPECT_FALSE(level()->GetWinProcessWasSkipped());
  // Into the sunrise: the moon is on its way down.
  RunUntil([&] { return GameTime() - won > 4.0; });
  eng::Vec3 moon = level()->_theMoon->transform().position();
  ASSERT_NE(moon, (eng::Vec3{-5, 3, 0}));
  ASSERT_NE(moon, (eng::Vec3{-6, -4, 0}));
  float nightAlpha = level()->_backNightRenderer->color.a;
  Click();
  ASSERT_NE(WinPanel(), nullptr) << "the win panel opens at once";
  EXPECT_NEAR(WinPanel()->createdAt, GameTime(), 1e-9);
  EXPECT_TRUE(level()->GetWinProcessWasSkipped());
  EXPECT_EQ(AnalyticsCount("Skip Sunrise"), 1u);
  eng::Vec3 moonAtSkip = level()->_theMoon->transform().position();
  Seconds(3);
  EXPECT_EQ(level()->_theMoon->transform().position(), moonAtSkip) << "the sunrise stops where it was";
  EXPECT_NEAR(level()->_backNightRenderer->color.a, nightAlpha, 0.02f);
  EXPECT_FALSE(level()->_backDayRenderer->enabled()) << "daylight had not come";
  EXPECT_EQ(eng::Engine::Get().world().FindObjectsOfType<StandInWinPanel>().size(), 1u) << "one win panel";
}

}  // namespace
}  // namespace game_testing
