// The shipped win panel after a won level: when each skull and the medal appear, the bones they
// throw, the skip, and the jingle.
#include "engine/audio/mixer.h"
#include "engine/audio/null_audio_backend.h"
#include "e2e/level_scene_fixture.h"
#include "game/level/piece_controller.h"

namespace e2e {
namespace {

class WinPanelScene : public LevelScene {
 protected:
  // Wins the level with `shots` counted shots and skips the sunrise; returns the game time of
  // the win panel's first frame.
  double OpenPanel(int shots) {
    Load();
    Seconds(1);
    for (int i = 0; i < shots; ++i)
      game::NotificationCenter::getI().postNotification(game::Constants::SHOOT_CANNON_NOTIFY, nullptr);
    level()->_DeadMonster(nullptr);
    Seconds(1.6);
    ClickAt({100, 400});
    EXPECT_NE(panel(), nullptr);
    Frames(1);
    return Now();
  }
  double Appears(const char* name, double since) {
    RunUntil([&] { return Visible(name); }, 10);
    return Now() - since;
  }
  int BonesFlying() {
    int n = 0;
    for (auto* p : engine().world().FindObjectsOfType<game::PieceController>()) n += p->gameObject().name().find("bone") == 0 || p->gameObject().name() == "skull";
    return n;
  }
  size_t Played(const std::string& clip) {
    return eng::Mixer::Get().nullBackend()->RecordsOf(eng::AudioRecord::Kind::Play, clip).size();
  }
};

constexpr double kFrame = 1.0 / 60;

TEST_F(WinPanelScene, OneSkullAppearsAfterItsPauseWithItsBonesAndNothingFollows) {
  double opened = OpenPanel(6);
  EXPECT_EQ(Played("sounds/winSkull1"), 1u);
  EXPECT_EQ(BonesFlying(), 0);
  EXPECT_NEAR(Appears("Scull1", opened), 1.2, 2 * kFrame);
  EXPECT_EQ(BonesFlying(), 50);
  Seconds(7);
  EXPECT_FALSE(Visible("Scull2"));
  EXPECT_FALSE(Visible("Scull3"));
  EXPECT_FALSE(Visible("Medal"));
}

TEST_F(WinPanelScene, AMedalResultRevealsSkullsAndMedalOnTheirTimesAndTheSkipShowsAllAtOnce) {
  double opened = OpenPanel(1);
  EXPECT_EQ(Played("sounds/winMedal"), 1u);
  EXPECT_NEAR(Appears("Scull1", opened), 1.2, 2 * kFrame);
  EXPECT_NEAR(Appears("Scull2", opened), 4.2, 2 * kFrame);
  EXPECT_NEAR(Appears("Scull3", opened), 5.2, 2 * kFrame);
  EXPECT_NEAR(Appears("Medal", opened), 6.32, 2 * kFrame);
  EXPECT_FALSE(Visible("MedalEliminator"));
  EXPECT_TRUE(Visible("CommonBorder"));
  EXPECT_FALSE(Visible("BossBorder"));
}

TEST_F(WinPanelScene, ATapDuringTheRevealShowsTheFinalResultAtOnce) {
  double opened = OpenPanel(1);
  Seconds(1.0);
  ClickAt({100, 400});
  EXPECT_FALSE(Visible("Scull1")) << "a tap before 0.9 × 1.2 s does nothing";
  EXPECT_NEAR(Appears("Scull1", opened), 1.2, 2 * kFrame);
  ClickAt({100, 400});
  for (const char* s : {"Scull1", "Scull2", "Scull3", "Medal"}) EXPECT_TRUE(Visible(s)) << s;
  EXPECT_EQ(BonesFlying(), 50) << "no more bursts";
  EXPECT_EQ(Events("Skip Sculls Animation"), 1u);
}

}  // namespace
}  // namespace e2e
