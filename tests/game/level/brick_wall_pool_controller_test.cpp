// Brick walls and wall groups: a wall comes apart into its own bricks when an explosion reaches
// it, and a group falls as one, with one sound, its bricks flying from that one explosion.
#include "game/level/brick_wall_pool_controller.h"
#include "game/level/destroying_brick_wall_controller.h"
#include "tests/game/level/level_breakables_fixture.h"

namespace game::level_test {
namespace {

class BrickWallTest : public BreakablesTest {
 protected:
  void SetUp() override {
    BreakablesTest::SetUp();
    Ground();
    blast = eng::SceneObject::Create("blast");
    blast->transform().SetPosition({-3, -1, 0});
  }
  size_t Falls() { return Plays("sounds/brickWallFall"); }
  eng::SceneObject* blast = nullptr;
};

TEST_F(BrickWallTest, AWallComesApartIntoItsOwnBricks) {
  auto* wall = Make<DestroyingBrickWallController>("level/brickWall", {0, -1.5f});
  eng::Handle<DestroyingBrickWallController> handle(wall);
  Frames(1);
  ASSERT_EQ(wall->_pieceControllers.size(), 10u) << "four rows in running bond: 2 + 3 + 2 + 3";
  std::vector<eng::Vec3> laid;
  for (const auto& p : wall->_pieceControllers) {
    EXPECT_FALSE(p->gameObject().activeSelf());
    laid.push_back(p->transform().position());
  }
  wall->Explode(blast);
  wall->Explode(blast);
  EXPECT_TRUE(wall->_exploded);
  EXPECT_FALSE(wall->spriteRenderer()->enabled());
  EXPECT_FALSE(wall->GetComponent<eng::Collider>()->enabled());
  EXPECT_EQ(Falls(), 1u);
  for (size_t i = 0; i < laid.size(); ++i) {
    PieceController* brick = wall->_pieceControllers[i].Get();
    EXPECT_TRUE(brick->gameObject().activeSelf());
    EXPECT_EQ(brick->transform().position(), laid[i]) << "each brick starts where it was drawn";
  }
  Frames(11);
  for (const auto& p : wall->_pieceControllers) EXPECT_GT(p->rb->velocity().x, 0.5f) << "away from the blast";
  Seconds(4);
  EXPECT_FALSE(handle);
}

TEST_F(BrickWallTest, ABlastFromAboveThrowsTheBricksUpNotIntoTheGround) {
  // A brick floor in the ground, blown from above: its bricks must be seen to burst.
  auto* wall = Make<DestroyingBrickWallController>("level/brickWall", {0, -1.5f});
  Frames(1);
  blast->transform().SetPosition({-0.3f, -0.6f, 0});
  std::vector<float> laidY;
  for (const auto& p : wall->_pieceControllers) laidY.push_back(p->transform().position().y);
  wall->Explode(blast);
  Frames(11);
  // Pushed one a frame: the last ones have only begun to rise.
  size_t risen = 0;
  for (size_t i = 0; i < laidY.size(); ++i) risen += wall->_pieceControllers[i]->transform().position().y > laidY[i] + 0.05f;
  EXPECT_GE(risen, 8u) << "up, out of the floor";
  size_t right = 0;
  for (const auto& p : wall->_pieceControllers) right += p->rb->velocity().x > 0;
  EXPECT_GT(right, 0u) << "and still away from the blast's side";
}

TEST_F(BrickWallTest, AGroupFallsAsOneWithOneSound) {
  // In the air, so that nothing but the blast moves the bricks sideways.
  eng::SceneObject* group = eng::Instantiate("level/brickWallGroup", eng::Vec3(0, 4, 0));
  ASSERT_TRUE(group);
  Frames(1);
  auto* pool = group->GetComponent<BrickWallPoolController>();
  ASSERT_EQ(pool->_walls.size(), 3u);
  EXPECT_TRUE(pool->_walls[0]->canSound);
  EXPECT_FALSE(pool->_walls[1]->canSound);
  EXPECT_FALSE(pool->_walls[2]->canSound);
  for (const auto& w : pool->_walls) level->dyingObjectCPFalse.emplace_back(&w->gameObject());
  level->propertyCP = true;

  // The explosion reaches only the top wall.
  blast->transform().SetPosition({-2, 6, 0});
  std::vector<float> laidX;
  for (const auto& w : pool->_walls)
    for (const auto& brick : w->_pieceControllers) laidX.push_back(brick->transform().position().x);
  pool->_walls[2]->Explode(blast);
  for (const auto& w : pool->_walls) EXPECT_TRUE(w->_exploded) << "in the same frame";
  EXPECT_TRUE(pool->_exposed);
  EXPECT_EQ(Falls(), 1u);
  EXPECT_FALSE(level->propertyCP) << "every wall's break is reported";
  // Every brick flies away from that one explosion, whichever wall it belonged to.
  Frames(11);
  size_t i = 0;
  for (const auto& w : pool->_walls)
    for (const auto& brick : w->_pieceControllers) {
      EXPECT_GT(brick->transform().position().x - laidX[i++], 0.1f);
      EXPECT_EQ(brick->transform().parent(), &group->transform());
    }
  pool->OneWallWasDestroyed(blast);
  EXPECT_EQ(Falls(), 1u);
}

TEST_F(BrickWallTest, NothingBreaksOutsideALevel) {
  auto* wall = Make<DestroyingBrickWallController>("level/brickWallTall", {0, -1});
  Frames(1);
  EXPECT_EQ(wall->_pieceControllers.size(), 20u);
  LevelController::levelController = nullptr;
  wall->Explode(blast);
  EXPECT_FALSE(wall->_exploded);
  EXPECT_EQ(Falls(), 0u);
  LevelController::levelController = level;
}

}  // namespace
}  // namespace game::level_test
