// The bomb: what lights its fuse and what does not, the fuse's end, the instant blasts, placed
// bombs' first second, bombs lost below the level, and bombs after the win or outside a level.
#include <gtest/gtest.h>

#include "tests/game/level/level_actor_fixture.h"

namespace game {
namespace {

using level_test::LevelActorTest;

// The floor is 30 units wide and centred on x = 0, so a bomb dropped within 15 units of the centre
// lands on it and one farther out falls past.
class BombTest : public LevelActorTest {
 protected:
  void SetUp() override {
    LevelActorTest::SetUp();
    StaticBox("ground", {0, -3}, {30, 1});  // its top at -2.5
  }

  // Reads the bomb's movie clip and not IsIgnited(), so a test can check the flag and the
  // animation separately. A bomb without a clip counts as not burning.
  bool FuseBurning(CannonBallController* bomb) const {
    AnimationMovieClipController* clip = bomb->GetAnimationOfMovieClip();
    return clip && clip->isPlaying();
  }
  eng::SceneObject* DynamicBox(eng::Vec2 at, const char* tag = "Untagged") {
    eng::SceneObject* o = eng::SceneObject::Create("box");
    o->SetTag(tag);
    o->transform().SetPosition(eng::Vec3(at, 0));
    o->AddComponent<eng::BoxCollider>()->size = {0.5f, 0.5f};
    o->AddComponent<eng::RigidBody>();
    return o;
  }
};

TEST_F(BombTest, ASolidContactLightsTheFuseATriggerNeverDoes) {
  Trigger("sensor", {0, 0.5f}, {4, 1});
  CannonBallController* bomb = FiredBomb({0, 2});
  // Handles are taken while the bomb is alive: once the fuse may have ended, the raw pointer must
  // not be used, while a handle simply tests false.
  eng::Handle<CannonBallController> handle(bomb);
  eng::Handle<ExplosionController> explosion = bomb->_explosionController;
  ASSERT_TRUE(explosion);
  EXPECT_FALSE(explosion->gameObject().activeSelf());  // parked out of sight

  Seconds(0.75);  // through the sensor, not yet down
  ASSERT_TRUE(handle);
  EXPECT_LT(bomb->transform().position().y, -0.5f);
  EXPECT_FALSE(bomb->IsIgnited());
  EXPECT_FALSE(FuseBurning(bomb));

  Seconds(0.3);  // on the ground
  ASSERT_TRUE(handle);
  EXPECT_TRUE(bomb->IsIgnited());
  EXPECT_TRUE(FuseBurning(bomb));
  EXPECT_EQ(Posted(Constants::EXPLOSION_NOTIFY), 0);

  // Fifty frames of 0.03 s take 1.5 s, so 1.6 s is past the end wherever in the previous 0.3 s the
  // bomb touched down.
  Seconds(1.6);  // the 50-frame fuse at 0.03 s a frame
  EXPECT_FALSE(handle);
  ASSERT_TRUE(explosion);
  EXPECT_TRUE(explosion->blowing);
  EXPECT_TRUE(explosion->gameObject().activeSelf());
  EXPECT_NEAR(explosion->transform().position().y, -2.3f, 0.05f);  // where the bomb lay
  EXPECT_FLOAT_EQ(explosion->explosionRadius, 1.5f);
}

TEST_F(BombTest, TheBossAndExplosionByContactSkipTheFuse) {
  struct Case {
    const char* what;
    bool explosionByContact;
    const char* groundTag;
  } cases[] = {
      {"explosion by contact", true, "Untagged"},
      {"touching the boss", false, "BossMonster"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    eng::SceneObject* target = StaticBox("target", {10, 0}, {2, 1});
    target->SetTag(c.groundTag);
    CannonBallController* bomb = FiredBomb({10, 1});
    // Both settings go in before time moves on, so they are in place when the bomb meets the
    // target box.
    bomb->explosionByContact = c.explosionByContact;
    bomb->_canBeIgnited = false;  // no fuse could light anyway
    eng::Handle<CannonBallController> handle(bomb);
    eng::Handle<ExplosionController> explosion = bomb->_explosionController;
    Seconds(0.5);
    EXPECT_FALSE(handle);
    ASSERT_TRUE(explosion);
    EXPECT_TRUE(explosion->blowing);
    // The next case puts its box at the same spot, so this one is destroyed and given a frame to
    // go first.
    eng::Destroy(target);
    Frames(1);
  }
}

TEST_F(BombTest, APlacedBombSleepsAndIgnoresContactsForItsFirstSecond) {
  // With the 0.2 s the box is given to land, contact comes between 0.3 and 0.5 s in the first case
  // and between 1.3 and 1.5 s in the second, on either side of the one-second mark.
  struct Case {
    float dropAfter;
    bool lit;
  } cases[] = {{0.3f, false}, {1.3f, true}};
  float x = -6;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "a box lands on it after " << c.dropAfter << " s");
    eng::SceneObject* o = eng::Instantiate("level/bomb", eng::Vec3(x, -2.3f, 0));
    ASSERT_TRUE(o);
    auto* bomb = o->GetComponent<CannonBallController>();
    Frames(1);
    EXPECT_TRUE(bomb->_isInited);
    EXPECT_TRUE(bomb->GetBombRigidBody()->IsSleeping());
    Seconds(c.dropAfter);
    DynamicBox({x, -1.8f});
    Seconds(0.2);
    EXPECT_EQ(bomb->IsIgnited(), c.lit);
    // Keeps the second bomb clear of the first one and of the box lying on it.
    x += 4;
  }
}

TEST_F(BombTest, ABombLostBelowTheLevelGoesWithoutABlastUnlessItsFuseBurns) {
  // Both bombs start beyond the floor's left edge at x = -15, so neither touches anything and no
  // contact can light a fuse.
  CannonBallController* lost = FiredBomb({-20, 0});
  eng::Handle<CannonBallController> lostHandle(lost);
  eng::Handle<ExplosionController> lostExplosion = lost->_explosionController;

  CannonBallController* lit = FiredBomb({-24, 0});
  lit->koeffForAnimation = 2;  // a 3 s fuse: still burning at the first check, 2 s in
  lit->Ignite();
  eng::Handle<CannonBallController> litHandle(lit);
  eng::Handle<ExplosionController> litExplosion = lit->_explosionController;

  Seconds(2.1);
  EXPECT_FALSE(lostHandle);
  EXPECT_FALSE(lostExplosion) << "its parked explosion goes with it";
  ASSERT_TRUE(litHandle);
  // The burning bomb has fallen far below as well, so its fuse is what sets it apart from the one
  // already removed.
  EXPECT_LT(lit->transform().position().y, -10);

  // 2.1 + 1.2 = 3.3 s, just past the 3 s fuse.
  Seconds(1.2);
  EXPECT_FALSE(litHandle);
  ASSERT_TRUE(litExplosion);
  EXPECT_TRUE(litExplosion->blowing);
}

TEST_F(BombTest, AfterTheWinNoFuseLightsButABurningOneStillEnds) {
  CannonBallController* burning = FiredBomb({-6, -2.29f});
  // Has to come before the level is marked as passed, since after the win a fuse no longer lights.
  burning->Ignite();
  eng::Handle<ExplosionController> burningExplosion = burning->_explosionController;
  level->_levelPassed = true;

  CannonBallController* late = FiredBomb({4, 0});
  eng::Handle<CannonBallController> lateHandle(late);
  Seconds(1.0);
  ASSERT_TRUE(lateHandle);
  EXPECT_FALSE(late->IsIgnited());  // landed after the win

  // 1.0 + 0.7 = 1.7 s since the fuse was lit, past its 1.5 s.
  Seconds(0.7);
  ASSERT_TRUE(burningExplosion);
  EXPECT_TRUE(burningExplosion->blowing);
}

TEST_F(BombTest, OutsideALevelABombNeitherLightsNorGoesOff) {
  CannonBallController* bomb = FiredBomb({0, -2.29f});
  bomb->Ignite();
  ASSERT_TRUE(bomb->IsIgnited());
  eng::Handle<CannonBallController> handle(bomb);
  // The bomb was lit while there was still a level, so what is tested here is the fuse's end; the
  // 2 s below outlast its 1.5 s.
  LevelController::levelController = nullptr;
  Seconds(2);
  EXPECT_TRUE(handle) << "the fuse's end finds no level and does nothing";

  // This one meets the ground with no level set, which tests the lighting and not the end of the
  // fuse.
  CannonBallController* other = FiredBomb({3, 0});
  Seconds(1);
  EXPECT_FALSE(other->IsIgnited());
}

}  // namespace
}  // namespace game
