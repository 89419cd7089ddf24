// Fire: who it burns and how much, who walks in and out, where a dropped fire settles, and a
// bomb that burns out.
#include <gtest/gtest.h>

#include "tests/game/level/level_actor_fixture.h"

namespace game {
namespace {

using level_test::Critter;
using level_test::LevelActorTest;

class FireTest : public LevelActorTest {
 protected:
  FireController* PlacedFire(eng::Vec2 at) {
    eng::SceneObject* o = eng::Instantiate("level/firePatch", eng::Vec3(at, 0));
    EXPECT_TRUE(o);
    return o ? o->GetComponent<FireController>() : nullptr;
  }
  // Runs frames until the critter's lives change (a burn step), at most `limit` frames.
  bool UntilBurnt(Critter* c, int limit = 70) {
    int before = c->lives;
    for (int i = 0; i < limit; ++i) {
      Frames(1);
      if (c->lives != before) return true;
    }
    return false;
  }
};

TEST_F(FireTest, AMonsterWithThirtyLivesIsScaredTwiceThenBlownUp) {
  Critter* monster = MakeCritter({0, 0.1f}, "Monster", "Monster");
  monster->canCountLives = true;
  monster->lives = 30;
  Critter* fireproof = MakeCritter({0.6f, 0.1f});  // counts no lives: stands in it unharmed
  FireController* fire = PlacedFire({0, 0});
  ASSERT_TRUE(fire);
  Frames(1);  // a placed fire lights itself
  EXPECT_TRUE(fire->_inited);
  EXPECT_TRUE(level->_levelHasFire);
  EXPECT_TRUE(fire->GetAnimationOfMovieClip()->isPlaying());

  ASSERT_TRUE(UntilBurnt(monster)) << "the first step comes within a period";
  EXPECT_EQ(monster->lives, 20);
  EXPECT_EQ(monster->scares, 1);
  Frames(61);
  EXPECT_EQ(monster->lives, 10);
  EXPECT_EQ(monster->scares, 2);
  EXPECT_EQ(monster->deaths, 0);
  Frames(60);
  EXPECT_EQ(monster->deaths, 1);
  EXPECT_EQ(monster->explosions, 1);
  EXPECT_EQ(monster->scares, 2);
  Frames(60);
  EXPECT_EQ(monster->deaths, 1) << "lives run out once";
  EXPECT_EQ(fireproof->lives, 100);
  EXPECT_EQ(fireproof->scares + fireproof->deaths, 0);
}

TEST_F(FireTest, ActorsThatWalkInBurnAndThoseThatWalkOutStop) {
  FireController* fire = PlacedFire({5, 0});
  Critter* walker = MakeCritter({5, 3});
  walker->canCountLives = true;
  Frames(2);
  walker->transform().SetPosition({5, 0.1f, 0});
  Frames(3);
  ASSERT_EQ(fire->__collidersInFire.size(), 1u);
  ASSERT_TRUE(UntilBurnt(walker));
  EXPECT_EQ(walker->lives, 90);

  walker->transform().SetPosition({5, 3, 0});
  Frames(3);
  ASSERT_EQ(fire->__collidersInFire.size(), 1u);
  EXPECT_FALSE(fire->__collidersInFire[0]) << "the entry stays, emptied";
  Seconds(2.5);
  EXPECT_EQ(walker->lives, 90);
  EXPECT_TRUE(fire->__collidersInFire.empty()) << "burn steps drop emptied entries";
}

TEST_F(FireTest, ADroppedFireStandsOnTheGroundAndOutOfWalls) {
  StaticBox("ground", {0, -1}, {10, 1});    // top at -0.5
  StaticBox("wallRight", {1.2f, 0}, {0.4f, 3});  // left face at 1.0
  StaticBox("wallLeft", {-3.2f, 0}, {0.4f, 3});  // right face at -3.0
  struct Case {
    float x;
    float expectedX;
  } cases[] = {
      {0.85f, 1.0f - 0.7f / 2.8f},    // against the right wall
      {-2.85f, -3.0f + 0.7f / 2.8f},  // against the left wall
      {-1.0f, -1.0f},                 // in the open
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    // As a barrel prepares its fire: made, set up and parked, then lit and placed.
    eng::SceneObject* o = eng::Instantiate("level/fire", eng::Vec3(80, 50, 0));
    auto* fire = o->GetComponent<FireController>();
    fire->InitFire();
    o->SetActive(false);
    Frames(1);
    o->SetActive(true);
    fire->StartFire();
    fire->AjustFireWithCoords({c.x, 1, 0});
    EXPECT_NEAR(o->transform().position().y, -0.5f + 0.42f, 1e-3f);  // its foot on the grass
    EXPECT_NEAR(o->transform().position().x, c.expectedX, 1e-3f);
  }
}

TEST_F(FireTest, ABombThatBurnsOutGoesOff) {
  StaticBox("ground", {0, -3}, {10, 1});
  eng::SceneObject* o = eng::Instantiate("level/bomb", eng::Vec3(0, -2.3f, 0));
  auto* bomb = o->GetComponent<CannonBallController>();
  ASSERT_TRUE(bomb->canCountLives);
  eng::Handle<CannonBallController> handle(bomb);
  Frames(1);
  eng::Handle<ExplosionController> explosion = bomb->_explosionController;
  PlacedFire({0, -2.08f});
  Seconds(2.1);  // two burn steps of 10 lives
  EXPECT_FALSE(handle);
  ASSERT_TRUE(explosion);
  EXPECT_TRUE(explosion->blowing);
}

}  // namespace
}  // namespace game
