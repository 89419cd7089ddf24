// Boss levels: the start gate and its countdown, the pre-boss music, deaths that do not count,
// the slowed death of the boss and the win panel after the fader, and a replay before the win.
#include "engine/scene/reflection.h"
#include "engine/ui/soft_mask.h"
#include "engine/ui/text.h"
#include "game/level/boss_level_links.h"
#include "game/level/level_fixture.h"

namespace game_testing {

// The boss level's controller as far as the level sees it.
class StandInBoss : public game::BossLevelControllerBase {
 public:
  // Registers itself in the static handle through which both the level and the fixture's boss()
  // reach the boss.
  void Awake() override { bossLevelController = this; }
  // Starts no fight; it records the call and its game time so that tests can check how often and
  // when the level started the boss.
  void StartBoss() override {
    ++starts;
    startedAt = eng::Engine::Get().time().time;
  }
  int starts = 0;
  // Stays at -1 until the first start, a value game time does not take.
  double startedAt = -1;
};
// Registration lets the scene data in Boss() create the component by its type name and set its
// bossLives field.
TC_REGISTER_COMPONENT(StandInBoss) { t.Field("bossLives", &StandInBoss::bossLives); }

namespace {

using game::Constants;
using game::GameState;

constexpr double kFrame = 1.0 / 60;

class BossLevel : public LevelTest {
 protected:
  void SetUp() override {
    LevelTest::SetUp();
    // The handle is static and outlives a test; clearing it keeps boss() from returning a boss of
    // the test before.
    game::BossLevelControllerBase::bossLevelController.Reset();
  }
  LevelOptions Boss() {
    LevelOptions o;
    o.scene = "1-20";
    o.boss = true;
    o.sky = false;
    o.extraObjects = nlohmann::json::array(
        {{{"name", "back_night"}, {"tag", "BackNight"}, {"components", nlohmann::json::array({{{"type", "SpriteRenderer"}}})}},
         {{"name", "Boss"}, {"components", nlohmann::json::array({{{"type", "StandInBoss"}}})}}});
    return o;
  }
  StandInBoss* boss() { return dynamic_cast<StandInBoss*>(game::BossLevelControllerBase::bossLevelController.Get()); }
  std::string TimerText() { return hud()->timerOfStartBossLevel->text; }
  bool TimerShown() { return hud()->timerOfStartBossLevel->gameObject().activeSelf(); }
};

TEST_F(BossLevel, TheCountdownRunsFiveToZeroAndThenThePreBossMusicLeadsIntoTheFight) {
  // Taken before loading, so the times noted below count from the moment the level was asked for.
  double start = GameTime();
  LoadLevel(Boss());
  auto* preBoss = level()->preBossMusicAS.Get();
  // A clip of known length makes the start of the fight predictable: 12000 samples at 8000 per
  // second last 1.5 s. It must be in place before the countdown ends, when the music plays.
  preBoss->clip = eng::SoundClip::FromSamples("preBoss", std::vector<int16_t>(8000 * 3 / 2, 100), 1, 8000);  // 1.5 s
  EXPECT_FALSE(hud()->IsPauseButtonEnabled());
  EXPECT_FALSE(TimerShown());
  Seconds(1.2);
  EXPECT_EQ(manager().gameState, GameState::BOSS_LEVEL);

  // Each step shows its number; the player sees 5 … 0 a second apart, from 2 s on.
  std::vector<std::pair<std::string, double>> shown;
  // Looks at the timer after each frame and notes a number only when it differs from the last one,
  // so a number that stays up for a second gives one entry. It stops at "0" or after 10 s.
  RunUntil([&] {
    if (TimerShown() && (shown.empty() || shown.back().first != TimerText())) shown.emplace_back(TimerText(), GameTime() - start);
    return TimerShown() && TimerText() == "0";
  }, 10);
  // Must stop the test on failure, since the loop below indexes six entries.
  ASSERT_EQ(shown.size(), 6u);
  // Entry 0 must be "5" at about 2 s and entry 5 must be "0" at about 7 s, each within two frames.
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(shown[i].first, std::to_string(5 - i));
    EXPECT_NEAR(shown[i].second, 2.0 + i, 2 * kFrame) << shown[i].first;
  }
  EXPECT_FALSE(cannon()->canControl) << "the pre-boss music plays first";
  EXPECT_EQ(boss()->starts, 0);
  // The loop above ended on the frame that first showed "0", so the fight is due one clip length,
  // 1.5 s, after this time.
  double zeroAt = GameTime();
  RunUntil([&] { return boss()->starts > 0; }, 5);
  EXPECT_NEAR(boss()->startedAt - zeroAt, 1.5, 2 * kFrame);
  EXPECT_TRUE(cannon()->canControl);
  EXPECT_TRUE(hud()->IsPauseButtonEnabled());
  EXPECT_FALSE(TimerShown());
  EXPECT_TRUE(hud()->healthBarParent->gameObject().activeSelf());
  EXPECT_FALSE(game::InitGame::Instance->dontStartMusicWhenValidation);
}

TEST_F(BossLevel, TheBackKeyDuringTheCountdownIsLoggedButOpensNothing) {
  LoadLevel(Boss());
  // Three seconds in lies inside the countdown, between the "5" at 2 s and the "0" at 7 s.
  Seconds(3);
  hud()->EnablePauseButton();  // the key also needs the pause button; here only the countdown stops it
  PressEscape();
  EXPECT_EQ(eng::Log::Count("back android button pressed"), 1u);
  EXPECT_EQ(eng::FindObject("PauseMenu"), nullptr);
}

TEST_F(BossLevel, MonsterDeathsDoNotCountAndTheBossDeathWinsAfterTheFader) {
  LoadLevel(Boss());
  // The limit leaves room for the 7 s up to zero and the music after it.
  RunUntil([&] { return boss()->starts > 0; }, 12);
  game::NotificationCenter::getI().postNotification(Constants::MONSTER_DEAD_NOTIFY, nullptr);
  EXPECT_FALSE(level()->IsLevelPassed());
  // The empty name shows that the notification left the record of the first death alone as well as
  // the win.
  EXPECT_EQ(level()->_monsterWhoDeadFirst, "");

  auto* cam = eng::Camera::main();
  // No frame runs between this call and the checks below, so the state, the slowed time, the
  // cannon and the health bar must all change within the call itself.
  level()->BigBossDead({2, 1, 0}, 3);
  EXPECT_EQ(manager().gameState, GameState::WINNING);
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 0.1f);
  EXPECT_FALSE(cannon()->canControl);
  EXPECT_FALSE(hud()->healthBarParent->gameObject().activeSelf());
  // Real time moves the camera and brings the time scale back over 3.61 s.
  double realStart = engine().time().realtime;
  Seconds(1);
  EXPECT_GT(eng::Time::timeScale(), 0.1f);
  EXPECT_LT(cam->orthographicSize, 4.61f);
  double closedAt = -1;
  // Notes the game time at which the fader first reached zero, then keeps going until the win
  // panel exists. The test on closedAt keeps later frames from overwriting that first moment.
  RunUntil([&] {
    if (closedAt < 0 && hud()->fader->cutOff <= 0) closedAt = GameTime();
    return WinPanel() != nullptr;
  }, 20);
  ASSERT_NE(WinPanel(), nullptr);
  // Measured in real time because game time runs at a tenth of its speed at first and would show a
  // much shorter wait.
  EXPECT_GT(engine().time().realtime - realStart, 3.0);
  EXPECT_TRUE(level()->IsLevelPassed());
  EXPECT_NEAR(WinPanel()->createdAt - closedAt, 2.0, 3 * kFrame) << "2 s after the fader closed";
  // The camera must end exactly where it began, at the origin and at the standard size, or the win
  // panel would open over a shifted view.
  EXPECT_EQ(cam->transform().position(), (eng::Vec3{0, 0, 0}));
  EXPECT_NEAR(cam->orthographicSize, 4.61f, 1e-4);
  EXPECT_EQ(eng::Time::timeScale(), 1.0f);
  EXPECT_EQ(prefs().GetInt("room_1"), static_cast<int>(game::RoomState::PASSED));
  // No skip in a boss level.
  EXPECT_FALSE(level()->GetWinProcessWasSkipped());
}

TEST_F(BossLevel, AReplayBeforeTheWinSkipsTheWaitTheCountdownAndTheMusicNextTime) {
  LoadLevel(Boss());
  // The replay comes while the countdown is still running, well before any win.
  Seconds(3);
  level()->ResetLevelHandler();
  // The flag is kept by the manager, not the level, so it survives the reload and tells the new
  // level to skip its opening.
  EXPECT_TRUE(manager().bossLevelWasReseted);
  RunUntil([&] { return level() != nullptr; }, 5);
  ASSERT_NE(level(), nullptr);
  Frames(1);
  ASSERT_NE(boss(), nullptr);
  // Only one frame has run since the new level appeared, whereas a first visit takes over 7 s to
  // reach this point.
  EXPECT_EQ(boss()->starts, 1) << "the fight starts with the level";
  EXPECT_TRUE(cannon()->canControl);
  level()->BigBossDead({0, 0, 0}, 3);
  RunUntil([&] { return level()->IsLevelPassed(); }, 20);
  EXPECT_FALSE(manager().bossLevelWasReseted) << "the win clears it";
}

}  // namespace
}  // namespace game_testing
