// Tap bricks and brick groups: the "tap me" signal, the first 0.7 seconds without taps, the
// break with its crumbling animation and flying bits, and a group that goes as one.
#include "engine/input/input_event.h"
#include "game/core/game_manager.h"
#include "game/level/destroying_brick_controller.h"
#include "game/level/destroying_bricks_pool.h"
#include "game/level/tutorial_hand_controller.h"
#include "tests/game/level/level_breakables_fixture.h"

namespace game::level_test {
namespace {

// Taps go through the input queue like a player's, so the tests cover finding the brick under the
// pointer as well as breaking it. Bits and sounds are then read back from the brick and the audio
// records.
class TapBrickTest : public BreakablesTest {
 protected:
  void SetUp() override {
    BreakablesTest::SetUp();
    Ground();
  }
  // A left click on a world point: down in one frame, up in the next.
  void Tap(eng::Vec2 world) {
    eng::Vec2 screen = ScreenOf(world);
    // The pointer is moved to the spot before the press, so the press does not happen at the place
    // of the previous tap.
    engine().InjectInput({.type = eng::InputEvent::MouseMove, .position = screen});
    engine().InjectInput({.type = eng::InputEvent::MouseDown, .button = 0, .position = screen});
    Frames(1);
    engine().InjectInput({.type = eng::InputEvent::MouseUp, .button = 0, .position = screen});
    Frames(1);
  }
  size_t Crushes() { return Plays("sounds/brickCrush"); }
};

TEST_F(TapBrickTest, ATapBreaksItOnceItAcceptsTaps) {
  auto* brick = Make<DestroyingBrickController>("level/tapBrick", {1, -1.75f});
  eng::Handle<DestroyingBrickController> handle(brick);
  auto* hand = eng::SceneObject::Create("tutorialHand")->AddComponent<TutorialHandController>();
  // Set up before the first frame, so the brick and its hand both start with the link in place.
  hand->eliminatorHand = true;
  brick->tutorialHand = eng::Handle<TutorialHandController>(hand);
  Frames(1);
  ASSERT_GE(brick->_pieceControllers.size(), 3u);
  ASSERT_LE(brick->_pieceControllers.size(), 5u) << "six templates: 3 to 5 bits";
  // The bits are made ahead of time and kept inactive, each with its upward push already chosen;
  // breaking the brick just lets them go.
  for (const auto& p : brick->_pieceControllers) {
    EXPECT_FALSE(p->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(p->preBakedVectorOfForce.y, 4.0f);
  }

  Tap({1.3f, -1.7f});
  EXPECT_FALSE(brick->_breaked) << "no taps in its first 0.7 seconds";
  Seconds(0.7);
  Tap({3, -1.7f});
  EXPECT_FALSE(brick->_breaked) << "a tap beside it";
  Tap({1.3f, -1.7f});
  ASSERT_TRUE(brick->_breaked);
  EXPECT_TRUE(hand->_isExposed) << "its tutorial hand is told";
  EXPECT_EQ(Crushes(), 1u);
  EXPECT_FALSE(brick->_hardCollider->enabled());
  EXPECT_TRUE(brick->GetComponent<eng::RigidBody>()->isKinematic());
  EXPECT_TRUE(brick->GetAnimationOfMovieClip()->isPlaying()) << "it crumbles";
  Frames(5);
  for (const auto& p : brick->_pieceControllers) {
    EXPECT_TRUE(p->gameObject().activeSelf());
    EXPECT_GT(p->rb->velocity().y, 1.0f);
  }
  // The brick is still there while it crumbles, so a second tap on the same spot must not break it
  // or sound again.
  Tap({1.3f, -1.7f});
  EXPECT_EQ(Crushes(), 1u);
  // When "crush" ends the brick is hidden, and removed 5 seconds later.
  RunUntil([&] { return !brick->GetMainChild()->activeSelf(); }, 1);
  ASSERT_FALSE(brick->GetMainChild()->activeSelf());
  // 4.9 s is just short of the 5 s after hiding and the next 0.2 s go past it, so the removal is
  // pinned between the two.
  Seconds(4.9);
  EXPECT_TRUE(handle);
  Seconds(0.2);
  EXPECT_FALSE(handle);
}

TEST_F(TapBrickTest, ItSignalsNowAndThenWhileIdle) {
  auto* brick = Make<DestroyingBrickController>("level/tapBrick", {1, -1.75f});
  Frames(1);
  double started = engine().time().time;
  double firstSignal = RunUntil([&] { return brick->GetAnimationOfMovieClip()->isPlaying(); }, 6);
  // The wait is drawn from 3 to 5 seconds; one frame of slack at both ends allows for the timer
  // being noticed on a frame.
  EXPECT_GE(firstSignal - started, 3.0 - 1.0 / 60);
  EXPECT_LE(firstSignal - started, 5.0 + 1.0 / 60);
}

TEST_F(TapBrickTest, TappingOneBrickOfAGroupBreaksTheWholeGroupWithOneSound) {
  eng::SceneObject* group = eng::Instantiate("level/bricksPool3", eng::Vec3(0, -1.75f, 0));
  ASSERT_TRUE(group);
  Frames(1);
  auto* pool = group->GetComponent<DestroyingBricksPool>();
  ASSERT_EQ(pool->_bricksPool.size(), 3u);
  // A brick in a group gives up its own idle timer. If it kept it, the bricks would signal at
  // different moments and not together.
  for (const auto& b : pool->_bricksPool) {
    EXPECT_TRUE(b->_isPartOfAllBricksDestroyingPool);
    EXPECT_FALSE(b->IsInvoking("IdleAnimation")) << "the group signals for its bricks";
  }
  // The group signals all its bricks together.
  RunUntil([&] { return pool->_bricksPool[0]->GetAnimationOfMovieClip()->isPlaying(); }, 6);
  for (const auto& b : pool->_bricksPool) EXPECT_TRUE(b->GetAnimationOfMovieClip()->isPlaying());

  // The tap lands on a single brick, yet the pool breaks the other two as well and keeps them from
  // playing their own crush sounds.
  Tap({1, -1.7f});
  for (const auto& b : pool->_bricksPool) EXPECT_TRUE(b->_breaked);
  EXPECT_EQ(Crushes(), 1u) << "the group's sound only";
  EXPECT_FALSE(pool->IsInvoking("IdleAnimation"));
}

TEST_F(TapBrickTest, ALowDeviceMakesHalfTheBitsAndNeverUsesTheLastTemplate) {
  GameManager::Instance().isLowDevice = true;
  std::vector<eng::TemplateRef> nine;
  // Eight ordinary bits, numbered 1 to 4 twice, with the skull in ninth and last place, the one
  // that must not be picked.
  for (int i = 0; i < 8; ++i) nine.push_back({"pieces/brickBit" + std::to_string(i % 4 + 1)});
  nine.push_back({"pieces/skull"});
  std::vector<DestroyingBrickController*> bricks;
  for (int i = 0; i < 16; ++i) {
    auto* b = Make<DestroyingBrickController>("level/tapBrick", {-8.0f + i, 2});
    // Replaced before the first frame, because the bits are made when the brick starts.
    b->piecesForBrick = nine;
    bricks.push_back(b);
  }
  Frames(1);
  // Start values outside the possible range, so the first brick sets both. Sixteen bricks make it
  // very likely that at least two different counts turn up.
  size_t fewest = 99, most = 0;
  for (auto* b : bricks) {
    fewest = std::min(fewest, b->_pieceControllers.size());
    most = std::max(most, b->_pieceControllers.size());
    for (const auto& p : b->_pieceControllers) EXPECT_NE(p->name(), "skull");
  }
  EXPECT_GE(fewest, 1u);
  EXPECT_LE(most, 4u);
  EXPECT_LT(fewest, most) << "the count is drawn per brick";
  // The flag sits on the shared GameManager, so it is put back for whatever runs next.
  GameManager::Instance().isLowDevice = false;
}

}  // namespace
}  // namespace game::level_test
