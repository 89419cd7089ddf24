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
  double OpenPanel(int shots, const SceneOptions& o = {}) {
    CreatePanel(shots, o);
    Frames(1);
    return Now();
  }
  // Wins and skips the sunrise; the panel is made in the last frame and has not started yet.
  void CreatePanel(int shots, const SceneOptions& o = {}) {
    Load(o);
    Seconds(1);
    for (int i = 0; i < shots; ++i)
      game::NotificationCenter::getI().postNotification(game::Constants::SHOOT_CANNON_NOTIFY, nullptr);
    level()->_DeadMonster(nullptr);
    Seconds(1.6);
    ClickAt({100, 400});
    EXPECT_NE(panel(), nullptr);
  }
  void PressKey(eng::Key key) {
    engine().InjectInput({.type = eng::InputEvent::KeyDown, .key = key});
    Frames(1);
    engine().InjectInput({.type = eng::InputEvent::KeyUp, .key = key});
    Frames(1);
  }
  bool ReachesTheLevelList() {
    return RunUntil([&] { return engine().scenes().ActiveSceneName() == game::Constants::SCENE_LEVEL_SELECTOR; }, 10);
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

TEST_F(WinPanelScene, TheFrameThatMakesThePanelShowsItsOpeningLook) {
  CreatePanel(1);
  // That frame has been drawn: it shows no result yet, one frame only, and the body where its
  // drop begins.
  for (const char* hidden : {"Scull1", "Scull2", "Scull3", "Medal", "MedalEliminator", "BossBorder", "EliminatorBorder"})
    EXPECT_FALSE(Visible(hidden)) << hidden;
  EXPECT_TRUE(Visible("CommonBorder"));
  game::WinPanelController* p = panel();
  ASSERT_TRUE(p->parentForMove);
  EXPECT_GT(p->slideHeight(), 0);
  EXPECT_FLOAT_EQ(p->parentForMove->anchoredPosition().y, p->slideHeight());
}

TEST_F(WinPanelScene, AButtonToASceneThatDoesNotShipLeavesThePanelWorkingAndNextGoesToTheLevelList) {
  // Room 9 ships no levels: neither this level's replay nor the level after it is in the build.
  SceneOptions o;
  o.name = "9-3";
  prefs().SetInt(game::Constants::CURRENT_ROOM_KEY, 9);
  prefs().SetInt(game::Constants::CURRENT_LEVEL_KEY, 3);
  OpenPanel(1, o);
  Seconds(1.5);
  ClickOn("ReplayButton");
  ASSERT_NE(panel(), nullptr) << "the refused replay keeps the panel";
  EXPECT_TRUE(panel()->canInteract);
  EXPECT_TRUE(eng::Log::Contains("\"replay\" leads to the scene 9-3, which is not in this build"));
  ClickOn("NextLevelButton");
  EXPECT_EQ(panel(), nullptr);
  ASSERT_TRUE(ReachesTheLevelList()) << "the room is finished for now";
  EXPECT_EQ(prefs().GetInt(game::Constants::CURRENT_LEVEL_KEY), 3) << "no level that does not ship is stored";
  EXPECT_EQ(prefs().GetInt("c9-3"), static_cast<int>(game::LevelState::PASSED_4));
}

TEST_F(WinPanelScene, EscapeOnThePanelGoesBackToTheLevelList) {
  OpenPanel(1);
  Seconds(0.5);
  PressKey(eng::Key::Escape);
  EXPECT_EQ(panel(), nullptr);
  EXPECT_TRUE(ReachesTheLevelList());
}

}  // namespace
}  // namespace e2e
