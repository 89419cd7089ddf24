// The last-touch marker: its 20-look cycle, its size relative to its own scale, a move
// restarting it, and the last cycle running out once the level is won.
#include <gtest/gtest.h>

#include "engine/render/sprite_renderer.h"
#include "game/level/last_touch_controller.h"
#include "tests/game/level/level_actor_fixture.h"

namespace game {
namespace {

using level_test::LevelActorTest;

class LastTouchTest : public LevelActorTest {
 protected:
  LastTouchController* Marker(float scale = 1) {
    eng::SceneObject* o = eng::Instantiate("level/lastTouch", eng::Vec3(0, 0, 0));
    EXPECT_TRUE(o);
    // Set before Init, so the cycle takes this scale as its base.
    o->transform().SetLocalScale({scale, scale, scale});
    return o->GetComponent<LastTouchController>();
  }
  static float Alpha(LastTouchController* m) { return m->sr->color.a; }
  static float Scale(LastTouchController* m) { return m->transform().localScale().x; }
};

TEST_F(LastTouchTest, ACycleGrowsAndFadesOverTwentyLooksThenStartsAgain) {
  for (float k : {1.0f, 2.0f}) {
    SCOPED_TRACE(k);
    LastTouchController* marker = Marker(k);
    marker->Init();
    // Init already shows look 1, so each look is checked before the frame that brings the next;
    // the twentieth frame starts a new cycle.
    for (int look = 1; look <= 20; ++look) {
      SCOPED_TRACE(look);
      // With k = 2 the size runs from 1.1 at look 1 to 3 at look 20. Alpha falls from 0.45 to 0.05
      // at look 9 and is 0 from look 10, so the marker goes on growing unseen.
      EXPECT_NEAR(Scale(marker), k * (0.5f + 0.05f * static_cast<float>(look)), 1e-4f);
      EXPECT_NEAR(Alpha(marker), look < 10 ? 0.5f - 0.05f * static_cast<float>(look) : 0.0f, 1e-4f);
      Frames(1);
    }
    EXPECT_NEAR(Scale(marker), k * 0.55f, 1e-4f) << "a new cycle";
    EXPECT_NEAR(Alpha(marker), 0.45f, 1e-4f);
    eng::Destroy(&marker->gameObject());
  }
}

TEST_F(LastTouchTest, AMoveRestartsTheCycleAndTheWinLetsTheLastOneRunOut) {
  LastTouchController* marker = Marker();
  marker->Init();
  Frames(7);
  // Seven frames after Init the marker is at look 8, scale 0.9. The move must bring back look 1 at
  // once, without a frame.
  marker->ChangePosition({2, 3});
  EXPECT_EQ(marker->transform().position(), eng::Vec3(2, 3, 0));
  EXPECT_NEAR(Scale(marker), 0.55f, 1e-4f);

  Frames(5);
  // Comes at look 6. The cycle still has 14 looks to go, which the 30 frames more than cover.
  marker->SetActive(false);
  Frames(30);
  EXPECT_NEAR(Scale(marker), 1.5f, 1e-4f) << "the cycle played out and none followed";
  EXPECT_EQ(Alpha(marker), 0.0f);
  EXPECT_FALSE(marker->isCycling());
  // Once switched off and run out, a move must not start a new cycle.
  marker->ChangePosition({0, 0});
  Frames(3);
  EXPECT_NEAR(Scale(marker), 1.5f, 1e-4f);
}

}  // namespace
}  // namespace game
