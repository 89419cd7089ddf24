// The blast: what it can see, what it explodes and what it pushes, when it happens, and how the
// explosion object ends.
#include <gtest/gtest.h>

#include "tests/game/level/level_actor_fixture.h"

namespace game {
namespace {

using level_test::Critter;
using level_test::LevelActorTest;

class ExplosionTest : public LevelActorTest {
 protected:
  // An explosion as its owners make it: created, set up, parked; then moved and set off.
  ExplosionController* SetOff(eng::Vec2 at, float radius = 1.5f, float push = 200) {
    eng::SceneObject* o = eng::Instantiate("level/explosion", CannonBallController::kParkingPlace);
    EXPECT_TRUE(o);
    if (!o) return nullptr;
    auto* explosion = o->GetComponent<ExplosionController>();
    explosion->explosionRadius = radius;
    explosion->pushPower = push;
    explosion->InitExplosion();
    o->SetActive(false);
    Frames(1);
    o->transform().SetPosition(eng::Vec3(at, 0));
    o->SetActive(true);
    explosion->Blow();
    return explosion;
  }
  static eng::Vec2 Velocity(Critter* c) { return c->GetComponent<eng::RigidBody>()->velocity(); }
};

// Heavy enough that a push of 200 per unit of distance makes a walking pace.
constexpr float kMass = 100;

TEST_F(ExplosionTest, AnActorBehindAWallIsNeitherExplodedNorPushed) {
  StaticBox("wall", {-0.6f, -0.5f}, {0.2f, 2});  // from y -1.5 to 0.5
  Critter* open = MakeCritter({1, 0}, "Untagged", "Default", kMass);
  Critter* hidden = MakeCritter({-1.2f, -0.6f}, "Untagged", "Default", kMass);
  // Its centre is hidden too, but the top of its rim shows above the wall.
  Critter* peeking = MakeCritter({-1.2f, 0.9f}, "Untagged", "Default", kMass);
  peeking->hardCheckWithExplosion = true;
  peeking->InitExplosionsPoints();
  Frames(1);

  ExplosionController* explosion = SetOff({0, 0});
  Seconds(0.2);
  EXPECT_EQ(open->explosions, 1);
  EXPECT_EQ(open->explodedBy, &explosion->gameObject());
  EXPECT_NEAR(Velocity(open).x, 1 * 200 / kMass, 1e-3f);
  EXPECT_NEAR(Velocity(open).y, 0, 1e-3f);

  EXPECT_EQ(hidden->explosions, 0);
  EXPECT_EQ(Velocity(hidden).x, 0);
  EXPECT_EQ(Velocity(hidden).y, 0);

  EXPECT_EQ(peeking->explosions, 1);
  EXPECT_NEAR(Velocity(peeking).x, -1.2f * 200 / kMass, 1e-3f);
  EXPECT_NEAR(Velocity(peeking).y, 0.9f * 200 / kMass, 1e-3f);
}

TEST_F(ExplosionTest, SpikesArePushedNotExplodedAndLivingThingsAreExplodedNotPushed) {
  struct Case {
    const char* tag;
    const char* layer;
    bool exploded, pushed;
  } cases[] = {
      {"Untagged", "Default", true, true},  {"Sharp", "Default", false, true},
      {"Monster", "Monster", true, false},  {"CannonBall", "Default", true, false},
      {"Barrel", "Default", true, false},   {"ChainLink", "Default", true, false},
      {"MonstersBox", "Default", true, false}, {"BossMonster", "Default", true, false},
  };
  std::vector<Critter*> critters;
  const int n = static_cast<int>(std::size(cases));
  for (int i = 0; i < n; ++i) {
    float a = 2 * eng::kPi * static_cast<float>(i) / static_cast<float>(n);
    critters.push_back(MakeCritter({1.1f * std::cos(a), 1.1f * std::sin(a)}, cases[i].tag, cases[i].layer, kMass));
  }
  // Out of reach.
  Critter* far = MakeCritter({3, 0}, "Untagged", "Default", kMass);
  Frames(1);

  SetOff({0, 0});
  Seconds(0.2);
  for (int i = 0; i < n; ++i) {
    SCOPED_TRACE(cases[i].tag);
    EXPECT_EQ(critters[i]->explosions, cases[i].exploded ? 1 : 0);
    EXPECT_EQ(Velocity(critters[i]).Length() > 1.0f, cases[i].pushed);
  }
  EXPECT_EQ(far->explosions, 0);
}

TEST_F(ExplosionTest, TheBlastComesOnTheFifthFrameAndTheObjectGoesAfterItsSound) {
  CannonBallController* bomb = FiredBomb({0.8f, 0});  // a bomb in range goes off at once, unlit
  bomb->GetBombRigidBody()->SetGravityScale(0);
  eng::Handle<CannonBallController> bombHandle(bomb);
  eng::Handle<ExplosionController> chained = bomb->_explosionController;

  ExplosionController* explosion = SetOff({0, 0});
  eng::Handle<ExplosionController> handle(explosion);
  float angle = explosion->transform().rotation();
  EXPECT_EQ(angle, std::floor(angle));
  explosion->Blow();  // a second call does nothing
  Seconds(0.1);  // frames 1 to 4, 0.03 s apart
  EXPECT_EQ(Posted(Constants::EXPLOSION_NOTIFY), 0);
  EXPECT_TRUE(bombHandle);
  Seconds(0.05);
  EXPECT_EQ(Posted(Constants::EXPLOSION_NOTIFY), 1);
  EXPECT_FALSE(bombHandle);
  ASSERT_TRUE(chained);
  EXPECT_TRUE(chained->blowing);

  Seconds(0.7);  // 24 frames: the clip is over and hidden
  ASSERT_TRUE(handle);
  EXPECT_FALSE(explosion->GetMainChild()->activeSelf());
  Seconds(2.7);
  EXPECT_TRUE(handle) << "kept for its sound";
  Seconds(0.5);
  EXPECT_FALSE(handle);
  EXPECT_EQ(Posted(Constants::EXPLOSION_NOTIFY), 2) << "this blast and the chained bomb's, once each";
}

}  // namespace
}  // namespace game
