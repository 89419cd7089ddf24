// The boss encounter: the appear / idle / vanish cycle on the game clock, the choice of body,
// recovery in steps, hits in and out of their states, the tenth hit and the slowed death that
// wins, the health bar, and the content faults the fight survives.
#include <map>

#include "engine/ui/image.h"
#include "game/boss/boss_fixture.h"
#include "game/level/blood_controller.h"
#include "game/level/piece_controller.h"

namespace game_testing {
namespace {

using game::BossStates;
// States are looked at between frames, so a measured time can be off by a frame or so. The
// tolerances are small multiples of this; 3 * kFrame is 0.05 s.
constexpr double kFrame = 1.0 / 60;
constexpr double kTick = 0.03;  // the clips' frame period

// The moments the boss changed state, from the fight's start.
struct Timeline {
  // Entry 0 is the state at the start, at time 0, so the first real change is entry 1.
  std::vector<std::pair<BossStates, double>> changes;
  std::vector<int> bodiesShown;  // the body of each appearance
};

class BossEncounter : public BossFight {
 protected:
  // The condition always returns false, so the run lasts the full time and the lambda serves only
  // to look. A body is counted on the change from hidden to shown; one already on show at the
  // first look counts as well.
  Timeline Record(double seconds) {
    Timeline t;
    double start = GameTime();
    BossStates last = state();
    t.changes.push_back({last, 0});
    bool wasShown = false;
    RunUntil([&] {
      if (state() != last) {
        last = state();
        t.changes.push_back({last, GameTime() - start});
      }
      bool shown = boss()->currentBoss() && boss()->currentBoss()->gameObject().activeSelf();
      if (shown && !wasShown) t.bodiesShown.push_back(boss()->currentBossIndex());
      wasShown = shown;
      return false;
    }, seconds);
    return t;
  }
  // Lives as every "UPDATE_ONE_PIECE_OF_LIVE_NOTIFY" left them.
  struct LivesWatch {
    BossEncounter* test;
    std::vector<int> lives;
    // Reads the lives during the notification itself, so a later change can't hide an earlier one.
    void Posted(eng::SceneObject*) {
      if (test->boss()) lives.push_back(test->boss()->bossLives);
    }
  };
  std::vector<int> LivesPosted() { return watch_.lives; }
  // Registers the address of watch_, which lives as long as the fixture. Lives changed before this
  // call are not in the list.
  void WatchLives() {
    watch_.test = this;
    game::NotificationCenter::getI().addCallback(game::Constants::UPDATE_ONE_PIECE_OF_LIVE_NOTIFY,
                                                 game::Callback::Of(&watch_, &LivesWatch::Posted));
  }
  static size_t LinesWith(std::string_view fragment) {
    size_t n = 0;
    // A line adds 0 or 1, however often the fragment stands in it.
    for (const auto& line : eng::Log::Lines()) n += line.text.find(fragment) != std::string::npos;
    return n;
  }
  void IdleLasts(const char* idle, int frames) {
    BossOptions o;
    // A single name leaves the boss no choice of idle, so the clip measured is the one asked for.
    o.bodyFields = {{"idleAnimations", {idle}}};
    LoadBoss(o);
    ASSERT_TRUE(RunUntilState(BossStates::IDLE));
    auto* clip = body(0)->GetAnimationOfMovieClip();
    // IDLE begins while the cloud still plays, about 2.15 s before the idle clip: five ticks of
    // cloud and the 2 s pause. The measuring therefore starts with the clip and not with the
    // state.
    RunUntil([&] { return clip->isPlaying(); }, 5);
    double from = GameTime();
    RunUntil([&] { return !clip->isPlaying(); }, 5);
    EXPECT_NEAR(GameTime() - from, (frames - 1) * kTick, 2 * kFrame);
  }
  void FaultIsToldOnceAndTheCycleGoesOn(const nlohmann::json& fields, const char* line) {
    BossOptions o;
    o.bodyFields = fields;
    LoadBoss(o);
    // A round takes about 9.6 s with the ordinary idle, so 40 s meet the fault several times. A
    // count of one line shows that it is not told anew each round.
    Timeline t = Record(40);
    EXPECT_EQ(LinesWith(line), 1u);
    int appearances = 0;
    for (auto& [s, at] : t.changes) appearances += s == BossStates::IDLE;
    EXPECT_GE(appearances, 3) << "it keeps coming and going";
  }
  LivesWatch watch_;
};

TEST_F(BossEncounter, AnUnhurtBossAppearsIdlesVanishesAndComesBackOnTheGameClock) {
  BossOptions o;
  o.bodyFields = {{"idleAnimations", {"idle"}}};
  LoadBoss(o);
  ASSERT_NE(boss(), nullptr);
  EXPECT_EQ(state(), BossStates::IN_CLOUD);
  EXPECT_FALSE(Shown(0)) << "hidden until the cloud's frame 35";
  ASSERT_NE(boss()->currentCloud(), nullptr);
  // 14 s end before the second vanishing, due at about 15.05 s, so exactly two appearances are
  // recorded.
  Timeline t = Record(14);

  // The first tick of a clip comes at once: frame 35 of the cloud after 34 ticks, its end after
  // 39. The idle 2 s after the cloud's end (10 frames), then 2 s; vanish; the vanishing cloud;
  // 3 s; the next appearance at the next cloud's frame 35.
  const double shown = 34 * kTick, cloudEnd = (kCloudFrames - 1) * kTick, idleEnd = cloudEnd + 2 + (kIdleFrames - 1) * kTick;
  // With the fixture's frame counts: shown at 1.02 s, cloud gone at 1.17 s, idle over at 3.44 s,
  // vanish at 5.44 s, next cloud at 9.61 s.
  const double vanish = idleEnd + 2, back = vanish + cloudEnd + 3;
  ASSERT_GE(t.changes.size(), 4u);
  EXPECT_EQ(t.changes[1].first, BossStates::IDLE);
  EXPECT_NEAR(t.changes[1].second, shown, 3 * kFrame);
  EXPECT_EQ(t.changes[2].first, BossStates::IN_CLOUD);
  EXPECT_NEAR(t.changes[2].second, vanish, 3 * kFrame);
  EXPECT_EQ(t.changes[3].first, BossStates::IDLE);
  // Compared as a gap, 1.17 + 3 + 1.02 = 5.19 s, so lateness of the vanish itself does not add to
  // the error.
  EXPECT_NEAR(t.changes[3].second - t.changes[2].second, back - vanish + shown, 3 * kFrame);
  EXPECT_EQ(t.bodiesShown, (std::vector<int>{0, 0})) << "one body always comes back as itself";
  EXPECT_EQ(boss()->bossLives, 100);
}

TEST_F(BossEncounter, WithTwoBodiesTheFirstAppearanceIsBodyOneAndThenTheyAlternate) {
  BossOptions o;
  o.bodies = 2;
  LoadBoss(o);
  EXPECT_EQ(boss()->currentBossIndex(), 1);
  Timeline t = Record(40);
  ASSERT_GE(t.bodiesShown.size(), 4u);
  // The next body is never the current one, and with two bodies that leaves just the other, hence
  // the strict 1, 0, 1, 0.
  for (size_t i = 0; i < t.bodiesShown.size(); ++i) EXPECT_EQ(t.bodiesShown[i], i % 2 == 0 ? 1 : 0) << i;
}

TEST_F(BossEncounter, TheNextBodyIsNeverTheCurrentOne) {
  BossOptions o;
  o.bodies = 3;
  LoadBoss(o);
  std::map<int, int> seen;
  int current = boss()->currentBossIndex();
  for (int i = 0; i < 200; ++i) {
    // Asking does not move the boss on: the current index stays, so the answers are all checked
    // against the same one.
    int next = boss()->GetNextBossIndex();
    EXPECT_NE(next, current);
    ASSERT_GE(next, 0);
    ASSERT_LT(next, 3);
    ++seen[next];
  }
  // Three bodies less the current one leave two, and both must turn up.
  EXPECT_EQ(seen.size(), 2u);
}

TEST_F(BossEncounter, AWoundedBossRecoversInStepsFromNinetyToOneHundredAndTwo) {
  LoadBoss();
  WatchLives();
  ASSERT_TRUE(RunUntilState(BossStates::IDLE));
  RunUntil([&] { return boss()->currentCloud() == nullptr; }, 3);  // hit after the cloud ended
  Hit();
  EXPECT_EQ(state(), BossStates::DAMAGING);
  EXPECT_EQ(boss()->bossLives, 90);
  // Back into a cloud at the hit's frame 30, out again, and 1 s later the recovery, whose
  // frame 43 starts the regain.
  ASSERT_TRUE(RunUntilState(BossStates::IN_CLOUD, 3));
  ASSERT_TRUE(RunUntilState(BossStates::IDLE, 10));
  RunUntil([&] { return boss()->currentCloud() == nullptr; }, 3);
  double cloudEnded = GameTime();
  ASSERT_TRUE(RunUntilState(BossStates::RECOVERING, 5));
  // Frame 43 comes after 42 ticks, so the wait is 1 + 1.26 = 2.26 s.
  EXPECT_NEAR(GameTime() - cloudEnded, 1 + 42 * kTick, 3 * kFrame);
  EXPECT_EQ(boss()->livesToRecover(), 100) << "never above the starting lives";
  double started = GameTime();
  RunUntil([&] { return !boss()->recovering(); }, 3);
  // The 90 is the hit's own notice. A step adds 3 while the lives are under the target of 100, so
  // 99 still gets one more. The four steps take 0.4 s, 0.1 s for each.
  EXPECT_EQ(LivesPosted(), (std::vector<int>{90, 93, 96, 99, 102}));
  EXPECT_EQ(boss()->bossLives, 102) << "the last step passes the target";
  EXPECT_NEAR(GameTime() - started, 0.4, 3 * kFrame);
}

TEST_F(BossEncounter, AHitDuringRecoveryStopsTheRegainAndKeepsWhatCameBack) {
  BossOptions o;
  o.bossFields = {{"bossLives", 60}};
  LoadBoss(o);
  WatchLives();
  ASSERT_TRUE(RunUntilState(BossStates::IDLE));
  RunUntil([&] { return boss()->currentCloud() == nullptr; }, 3);
  Hit();  // 50
  ASSERT_TRUE(RunUntilState(BossStates::RECOVERING, 20));
  Seconds(0.25);  // three steps: 53, 56, 59
  Hit();
  EXPECT_EQ(state(), BossStates::DAMAGING);
  int after = boss()->bossLives;
  // The hit is taken from what has come back so far: 59 - 10 = 49.
  EXPECT_EQ(after, 49);
  // One second is longer than the rest of the regain would need, so a step still pending would
  // show.
  Seconds(1);
  EXPECT_EQ(boss()->bossLives, after) << "no more steps after the hit";
  EXPECT_FALSE(boss()->recovering());
}

TEST_F(BossEncounter, AHitWhileTheAppearingCloudStillPlaysSchedulesNoIdle) {
  LoadBoss();
  ASSERT_TRUE(RunUntilState(BossStates::IDLE));
  game::BossCloud* cloud = boss()->currentCloud();
  ASSERT_NE(cloud, nullptr) << "frame 35 of 40: the cloud still plays";
  // The plain pointer is good only until the cloud is destroyed. The handle turns false then and
  // can still be asked.
  eng::Handle<game::BossCloud> appearing(cloud);
  Hit();
  EXPECT_EQ(state(), BossStates::DAMAGING);
  // The cloud's end action is what schedules the idle or the recovery. The hit turns it off and
  // lets the cloud play out.
  EXPECT_FALSE(cloud->endActionEnabled());
  // The cloud needs five more ticks, 0.15 s, and the hit's frame 30 comes at 0.87 s, so the state
  // is still DAMAGING below.
  RunUntil([&] { return !appearing; }, 1);
  EXPECT_FALSE(appearing) << "the cloud went its way";
  EXPECT_FALSE(boss()->IsInvoking("_IdleAnimation"));
  EXPECT_FALSE(boss()->IsInvoking("_RecoveryAnimation"));
  EXPECT_EQ(state(), BossStates::DAMAGING);
  ASSERT_TRUE(RunUntilState(BossStates::IN_CLOUD, 2));
}

// The hits fall in the cloud, in the idle, during the reeling and during the vanishing; just the
// second one is paid for.
TEST_F(BossEncounter, HitsOutsideIdleAndRecoveryCostNothing) {
  LoadBoss();
  Hit();  // in the first cloud
  EXPECT_EQ(boss()->bossLives, 100);
  ASSERT_TRUE(RunUntilState(BossStates::IDLE));
  Hit();
  EXPECT_EQ(boss()->bossLives, 90);
  Hit();  // reeling
  EXPECT_EQ(boss()->bossLives, 90);
  ASSERT_TRUE(RunUntilState(BossStates::IN_CLOUD, 2));
  Hit();  // vanishing
  EXPECT_EQ(boss()->bossLives, 90);
}

// Two runs of 8 frames count as 16 on end, which is 15 ticks or 0.45 s.
TEST_F(BossEncounter, WinkPlaysTwice) { IdleLasts("wink", 2 * kWinkFrames); }
// 12 frames are 11 ticks, 0.33 s.
TEST_F(BossEncounter, OtherIdlesPlayOnce) { IdleLasts("laugh", kLaughFrames); }

TEST_F(BossEncounter, TheTenthHitKillsAndTheSlowedDeathWinsTheLevel) {
  LoadBoss();
  WatchLives();
  for (int hit = 1; hit <= 10; ++hit) {
    // Hit as it shows, before its cloud ends: it never gets to recover.
    ASSERT_TRUE(RunUntilState(BossStates::IDLE)) << hit;
    // The hit must find the cloud still playing to cancel its end action. Otherwise a recovery
    // could follow, and regained lives would upset the count of ten.
    ASSERT_NE(boss()->currentCloud(), nullptr);
    Hit();
    EXPECT_EQ(boss()->bossLives, 100 - 10 * hit);
    EXPECT_EQ(state(), hit < 10 ? BossStates::DAMAGING : BossStates::DYING) << hit;
  }
  // One notice for each hit, so no step of regain slipped in between.
  EXPECT_EQ(LivesPosted().size(), 10u);
  EXPECT_EQ(LivesPosted().back(), 0) << "the last change is posted like the others";
  EXPECT_EQ(hud()->healthBar->transform().localScale().x, 0);

  // Death frame 7 starts the slowed focus.
  eng::Handle<game::BossController> dying(body(0));
  EXPECT_EQ(eng::Time::timeScale(), 1.0f);
  RunUntil([&] { return eng::Time::timeScale() < 1; }, 1);
  EXPECT_NEAR(eng::Time::timeScale(), 0.1f, 0.01f) << "slowed right down (and coming back on real time)";
  // The game counts as being won from here on, while the body still plays its death.
  EXPECT_EQ(manager().gameState, game::GameState::WINNING);
  game::BloodController* blood = eng::Engine::Get().world().FindObjectOfType<game::BloodController>();
  ASSERT_NE(blood, nullptr);
  EXPECT_EQ(blood->transform().parent(), nullptr) << "the splash lives at the scene root";
  EXPECT_GT(eng::Engine::Get().world().FindObjectsOfType<game::PieceController>().size(), 0u);
  RunUntil([&] { return !dying; }, 10);
  EXPECT_FALSE(dying) << "the body goes at the end of its death";
  EXPECT_TRUE(blood->gameObject().activeInHierarchy()) << "the splash plays on without its body";
  RunUntil([&] { return WinPanel() != nullptr; }, 20);
  ASSERT_NE(WinPanel(), nullptr);
  EXPECT_TRUE(level()->IsLevelPassed());
  EXPECT_EQ(prefs().GetInt("room_1"), static_cast<int>(game::RoomState::PASSED));
  EXPECT_EQ(boss()->currentBoss(), nullptr) << "nothing left to hit";
  EXPECT_EQ(state(), BossStates::DYING);
}

TEST_F(BossEncounter, TheHealthBarIsFullAtTheStartingLivesAndNeverOverflows) {
  struct Case {
    // Used only in the failure message; the real starting lives come from bossFields.
    int start;
    int lives;
    float fill;
  };
  BossOptions o;
  o.bossFields = {{"bossLives", 60}};
  LoadBoss(o);
  // The fill is lives divided by starting lives, held between 0 and 1: 30 of 60 gives 0.5, 66 of
  // 60 would be 1.1 and is cut to 1, and -5 gives 0.
  for (Case c : {Case{60, 60, 1.0f}, Case{60, 30, 0.5f}, Case{60, 66, 1.0f}, Case{60, 0, 0.0f}, Case{60, -5, 0.0f}}) {
    boss()->bossLives = c.lives;
    hud()->UpdateLivesofBoss();
    EXPECT_FLOAT_EQ(hud()->healthBar->transform().localScale().x, c.fill) << c.lives << " of " << c.start;
  }
}

// ---- Content faults --------------------------------------------------------------------------

TEST_F(BossEncounter, ABossLevelWithoutBodiesSaysSoOnceAndDoesNothing) {
  LevelOptions level;
  level.scene = "1-20";
  level.boss = true;
  level.sky = false;
  level.extraObjects = nlohmann::json::array({{{"name", "Boss"}, {"components", {{{"type", "BossLevelController"}}}}}});
  manager().bossLevelWasReseted = true;
  LoadLevel(level);
  // Longer than an ordinary first appearance needs (1.02 s), and still the fault is told just
  // once.
  Seconds(5);
  EXPECT_EQ(LinesWith("has no boss bodies"), 1u);
  EXPECT_EQ(boss()->currentBoss(), nullptr);
}

TEST_F(BossEncounter, NoIdlesAreToldOnceAndTheCycleGoesOn) {
  FaultIsToldOnceAndTheCycleGoesOn({{"idleAnimations", nlohmann::json::array()}}, "has no idle animations");
}
// The fixture's bodies have three idles, so index 7 points past the list.
TEST_F(BossEncounter, AVelocityIdlePastTheListIsToldOnceAndIgnored) {
  FaultIsToldOnceAndTheCycleGoesOn({{"animationWhenHasVelocity", 7}}, "animationWhenHasVelocity 7 is past");
}
// One sound is given against the three idles idle, wink and laugh.
TEST_F(BossEncounter, AShortIdleSoundListIsToldOnce) {
  FaultIsToldOnceAndTheCycleGoesOn({{"soundsIdleAnimations", {{{"clip", "sounds/ui_click"}}}}}, "idle sounds for 3");
}

TEST_F(BossEncounter, EmptyPieceListsThrowNothing) {
  BossOptions o;
  // Two ways to have nothing to throw: a list empty from the start, and one whose only template is
  // also its last.
  o.bodyFields = {{"pieces", nlohmann::json::array()}, {"piecesForExplosion", nlohmann::json::array({{{"template", "test/bossPiece"}}})}};
  LoadBoss(o);
  ASSERT_TRUE(RunUntilState(BossStates::IDLE));
  Hit();  // one template: "all but the last" is none
  Frames(5);
  EXPECT_EQ(eng::Engine::Get().world().FindObjectsOfType<game::PieceController>().size(), 0u);
}

TEST_F(BossEncounter, AShortDeathStillWinsAndSaysWhy) {
  BossOptions o;
  // The win normally starts at death frame 7, which a clip of 4 frames never reaches. Ten lives
  // make the first hit the deadly one.
  o.deathFrames = 4;
  o.bossFields = {{"bossLives", 10}};
  LoadBoss(o);
  ASSERT_TRUE(RunUntilState(BossStates::IDLE));
  Hit();
  EXPECT_EQ(state(), BossStates::DYING);
  EXPECT_EQ(LinesWith("fewer than 7"), 1u);
  RunUntil([&] { return WinPanel() != nullptr; }, 30);
  EXPECT_TRUE(level()->IsLevelPassed());
}

}  // namespace
}  // namespace game_testing
