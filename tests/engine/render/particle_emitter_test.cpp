// Particles: emission, their lives, and their place among the sprites.
#include <gtest/gtest.h>

#include "engine/fx/particle_emitter.h"
#include "engine/render/render_fixture.h"

namespace {

// Runs an emitter through simulated time and checks its particles by count, age, motion and
// finally by pixels. The tests start from the same emitter and change a field or two before
// stepping, so expected counts follow from rate times time, capped by lifetime. Stopping emission
// and finishing are separate states: isEmitting ends first, isPlaying once the last particle is
// gone.
class Particles : public testing_support::RenderTest {
 protected:
  // At 60 a second, half a second gives about 30 particles. With no speed they stay put unless a
  // test sets one.
  eng::ParticleEmitter* MakeEmitter() {
    eng::SceneObject* o = eng::SceneObject::Create("emitter");
    auto* e = o->AddComponent<eng::ParticleEmitter>();
    e->emissionRate = 60;
    e->startLifetime = 1;
    e->startSpeed = 0;
    return e;
  }
};

TEST_F(Particles, EmitAtTheirRateAndLiveTheirLifetime) {
  auto* e = MakeEmitter();
  Seconds(0.5);
  EXPECT_NEAR(e->particleCount(), 30, 1);
  Seconds(1.0);
  // Lives of one second: the oldest have gone, the count holds at about a second's worth.
  EXPECT_NEAR(e->particleCount(), 60, 2);
  for (const auto& p : e->particles()) EXPECT_LT(p.age, 1.0f);
}

TEST_F(Particles, StopLoopingLetsTheLiveOnesFinish) {
  auto* e = MakeEmitter();
  Seconds(0.5);
  int live = e->particleCount();
  e->StopLooping();
  Frames(1);
  EXPECT_FALSE(e->isEmitting());
  EXPECT_LE(e->particleCount(), live);
  EXPECT_GT(e->particleCount(), 0);
  EXPECT_TRUE(e->isPlaying());
  // Longer than the one-second lifetime, so even a particle born just before the stop has expired.
  Seconds(1.1);
  EXPECT_EQ(e->particleCount(), 0);
  EXPECT_FALSE(e->isPlaying());
}

TEST_F(Particles, RemainingLifetimeIsSetForEveryLiveParticle) {
  auto* e = MakeEmitter();
  // Far longer than the test, so the short remaining lives checked below can only come from
  // SetRemainingLifetime.
  e->startLifetime = 100;
  Seconds(0.5);
  e->StopLooping();
  e->SetRemainingLifetime(1.1f, 2.8f);
  for (const auto& p : e->particles()) {
    EXPECT_GE(p.lifetime - p.age, 1.1f - 1e-4f);
    EXPECT_LE(p.lifetime - p.age, 2.8f + 1e-4f);
  }
  // One second is under the shortest remaining life of 1.1; the two after it make 3, past the
  // longest of 2.8.
  Seconds(1.0);
  EXPECT_GT(e->particleCount(), 0);
  Seconds(2.0);
  EXPECT_EQ(e->particleCount(), 0);
}

TEST_F(Particles, NonLoopingEmitsForItsDurationOnly) {
  auto* e = MakeEmitter();
  e->looping = false;
  e->duration = 0.25f;
  // Outlives the run, so the count is everything emitted: 60 x 0.25 = 15.
  e->startLifetime = 10;
  Seconds(1.0);
  EXPECT_NEAR(e->particleCount(), 15, 1);
  EXPECT_FALSE(e->isEmitting());
}

TEST_F(Particles, FlyInTheirDirectionAndFallWithGravity) {
  auto* e = MakeEmitter();
  e->startSpeed = 2;
  e->direction = 0;
  e->spread = 0;
  e->gravityFactor = 1;
  Frames(1);
  ASSERT_GT(e->particleCount(), 0);
  Seconds(0.5);
  // None has reached its one-second life yet, so the front is still the first emitted, with about
  // half a second of flight: 2 x 0.5 = 1 unit along x.
  const eng::Particle& oldest = e->particles().front();
  EXPECT_NEAR(oldest.velocity.x, 2, 1e-4);
  EXPECT_LT(oldest.velocity.y, -4);
  EXPECT_GT(oldest.position.x, 0.9f);
  EXPECT_LT(oldest.position.y, -1);
}

TEST_F(Particles, DrawnAmongSpritesByLayerAndOrder) {
  MakeCamera();
  MakeSprite("red", {0, 0}, "Default", 5);
  auto* e = MakeEmitter();
  e->startSize = 2;
  // Equal start and end colours keep the pixel blue at whatever age it is grabbed.
  e->startColor = e->endColor = eng::Color(0, 0, 1);
  e->order = 4;
  Frames(2);
  Grab();
  EXPECT_EQ(WorldPixel({0, 0}), kRed);
  EXPECT_EQ(WorldPixel({0.8f, 0}), kBlue) << "the particle is bigger than the sprite";
  // No frame is stepped before the next grab, so the new order must take effect at drawing alone.
  e->order = 6;
  Grab();
  EXPECT_EQ(WorldPixel({0, 0}), kBlue);
}

}  // namespace
