// Spikes, blades and weights: kills through the kill zone, one blood stage a kill until the last,
// which variant sets bombs off, hard landings, and stage counting whatever the set-up skips.
#include "engine/audio/sound_source.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/joint.h"
#include "game/level/damaging_and_killing_object.h"
#include "game/level/destroying_dynamic_object_controller.h"
#include "game/level/killing_spike_controller.h"
#include "game/level/press_dust_controller.h"
#include "tests/game/level/level_breakables_fixture.h"

namespace game::level_test {
namespace {

// Drives spikes, blades and weights with falling monsters, flying bombs, hand-built collisions and
// direct Explode calls, then reads back their blood stage. The stage is _currentFrame, which a
// kill moves on by one until it reaches _totalFrames. A KillingSpikeController on the killZone
// child passes what enters it to the killers on its target. Clips must be registered before an
// object is made from a template, and a frame must run before the object is used, so that its
// set-up has happened.
class SharpObjectsTest : public BreakablesTest {
 protected:
  void SetUp() override {
    BreakablesTest::SetUp();
    // A clip that fails to register ends the set-up with a fatal failure, and GoogleTest then
    // skips the test body instead of running it with a missing clip.
    for (const char* clip : {"spikesShort", "spikesLong", "blade", "weight", "dustPuff"})
      ASSERT_TRUE(AnimationsStorage::InitAnimationFromString(StandInClipText(clip), clip)) << clip;
  }
  template <class T> T* Sharp(const char* templ, eng::Vec2 at) { return Make<T>(std::string("level/") + templ, at); }

  // A clip staged as the drawn spikes are: stage k shows the clean picture (part 0) and blood
  // parts 1 … k, so the stage shown can be read off the enabled part renderers.
  static std::string StagedClipText(int parts) {
    // Writes one frame as its part count followed by a block for each part, so frame(2) gives
    // "2#0$0$0$0$1$1$1#1$0$0$0$1$1$1".
    auto frame = [](int shown) {
      std::string f = std::to_string(shown);
      for (int id = 0; id < shown; ++id) f += "#" + std::to_string(id) + "$0$0$0$1$1$1";
      return f;
    };
    // Three clips are joined by "@": all parts in one frame, the first part alone, and the staged
    // clip. With 4 parts the staged clip has four frames showing 1, 2, 3 and 4 parts, so frame
    // index k shows k + 1.
    std::string text = "parts*1*" + frame(parts) + "@first*1*" + frame(1) + "@onlyOneAnimation*" + std::to_string(parts);
    for (int k = 0; k < parts; ++k) text += "*" + frame(k + 1);
    return text;
  }
  static int ShownParts(MovieClipBase& actor) {
    int shown = 0;
    // A part counts only if its renderer is enabled and its object is active up the whole
    // hierarchy, since either switch alone hides it.
    for (eng::SpriteRenderer* r : actor.GetMainChild()->GetComponentsInChildren<eng::SpriteRenderer>())
      shown += r->enabled() && r->gameObject().activeInHierarchy();
    return shown;
  }
};

TEST_F(SharpObjectsTest, SpikesKillWhatFallsOnThemOneBloodStageAKillThenStayAtTheLast) {
  // Replaces the clip that SetUp registered under this name, so it has to come before the spikes
  // are made.
  ASSERT_TRUE(AnimationsStorage::InitAnimationFromString(StagedClipText(4), "spikesShort"));
  Ground(-2);
  auto* spikes = Sharp<DamagingAndKillingObject>("spikesShort", {0, -1.89f});
  Frames(2);
  ASSERT_EQ(spikes->_totalFrames, 4);
  EXPECT_EQ(spikes->_currentFrame, 0);
  EXPECT_EQ(ShownParts(*spikes), 1) << "clean at start";
  // Five monsters dropped one after another: stages 1, 2, 3, then the last is used up and the
  // picture stays.
  const int expected[] = {1, 2, 3, 4, 4};
  for (int k = 0; k < 5; ++k) {
    SCOPED_TRACE(k);
    // The drop points cycle through x = -0.3, 0 and 0.3, so that consecutive monsters do not come
    // down on the same spot.
    MonstrController* m = Monster({0.3f * (k % 3) - 0.3f, 0.5f});
    RunUntil([&] { return m->deathPosted(); }, 3);
    ASSERT_TRUE(m->deathPosted()) << "it dies on the points";
    Seconds(0.3);
    EXPECT_EQ(spikes->_currentFrame, expected[k]);
    // The kills show 2, 3, 4, 4 and 4 parts. The fourth moves the counter to 4, one past the last
    // frame index 3, so the counter tells that the clip is used up while the picture stays on its
    // last frame.
    EXPECT_EQ(ShownParts(*spikes), std::min(expected[k], 3) + 1) << "the picture shows the stage, the last one kept";
  }
  EXPECT_TRUE(spikes->_isFullDestroyed);
}

TEST_F(SharpObjectsTest, OneCauseIsOneStageHoweverManyCollidersItReaches) {
  auto* spikes = Sharp<DamagingAndKillingObject>("spikesLong", {0, 0});
  Frames(1);
  eng::SceneObject* blast = eng::SceneObject::Create("blast");
  spikes->Explode(blast);
  // The same cause object is passed again, as when one blast reaches several colliders, and the
  // stage stays at 1. Only a different object below moves it to 2.
  spikes->Explode(blast);
  EXPECT_EQ(spikes->_currentFrame, 1);
  spikes->Explode(eng::SceneObject::Create("another blast"));
  EXPECT_EQ(spikes->_currentFrame, 2);
}

TEST_F(SharpObjectsTest, StagesAreCountedWhateverTheSetUpSkipsAndAStartStageIsKeptInside) {
  struct Case {
    const char* name;
    bool notDamaging;
    bool movieClip;
    int startStage;
    int totalAfter;    // stages counted
    int stageAfterSix;  // after six kills
  } cases[] = {
      {"as drawn at start", true, true, 0, 4, 4},
      {"a start stage past the end", false, true, 9, 4, 4},
      {"a start stage below zero", false, true, -2, 4, 4},
      {"a plain sprite, no clip", false, false, 0, 0, 0},
  };
  float x = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* blade = Sharp<DamagingAndKillingWithTriggerObject>("blade", {x += 4, 0});
    blade->GetComponent<eng::RigidBody>()->SetIsKinematic(true);
    // These fields are changed after creation but before the first frame, so the set-up already
    // works with them.
    blade->isNotDamaging = c.notDamaging;
    blade->movieClip = c.movieClip;
    blade->_currentFrame = c.startStage;
    Frames(1);
    blade->Explode(nullptr);  // before any kill counted the stages, the first would walk off the end
    EXPECT_EQ(blade->_totalFrames, c.totalAfter);
    // This check is what catches a negative start stage. From an uncorrected -2, six kills would
    // also end at 4, but after the first one the stage would be -1.
    EXPECT_GE(blade->_currentFrame, 0);
    // A null cause is not treated as a repeat: the calls keep counting, so a start at 0 reaches 4
    // and then stops there.
    for (int k = 0; k < 5; ++k) blade->Explode(nullptr);
    EXPECT_EQ(blade->_currentFrame, c.stageAfterSix);
  }
}

TEST_F(SharpObjectsTest, OnlyTheTriggerVariantSetsABombOffInItsKillZone) {
  auto* blade = Sharp<DamagingAndKillingWithTriggerObject>("blade", {-3, 2});
  blade->GetComponent<eng::RigidBody>()->SetIsKinematic(true);
  auto* spikes = Sharp<DamagingAndKillingObject>("spikesShort", {3, -1});
  Frames(1);
  // Each bomb flies into the middle of a kill zone.
  CannonBallController* intoBlade = FiredBomb({-3, -0.5f}, {0, 6});
  CannonBallController* intoSpikes = FiredBomb({3, 1}, {0, -6});
  // The handles turn false when their bombs are destroyed, so survival can be tested without
  // touching a raw pointer. intoSpikes is dereferenced only after its handle has passed the
  // assertion.
  eng::Handle<CannonBallController> bladeBomb(intoBlade), spikesBomb(intoSpikes);
  Seconds(0.3);
  EXPECT_FALSE(bladeBomb) << "the blade set it off at once, without its fuse";
  EXPECT_EQ(Posted(Constants::EXPLOSION_NOTIFY), 1) << "one blast, the blade's bomb";
  ASSERT_TRUE(spikesBomb) << "the spikes ignore bombs";
  EXPECT_FALSE(intoSpikes->_isDying);
  EXPECT_EQ(blade->_currentFrame, 0) << "a bomb is no kill";
  EXPECT_EQ(spikes->_currentFrame, 0);
}

TEST_F(SharpObjectsTest, AZoneWhoseTargetCarriesBothKillersAppliesBothTriggerFirst) {
  auto* blade = Sharp<DamagingAndKillingWithTriggerObject>("blade", {0, 0});
  blade->GetComponent<eng::RigidBody>()->SetIsKinematic(true);
  // The zone's target object now carries both kinds of killer. The frame that follows lets the
  // zone find them before its two references are checked.
  auto* plain = blade->gameObject().AddComponent<DamagingAndKillingObject>();
  plain->canBreakGlass = false;
  Frames(1);
  auto* zone = blade->gameObject().transform().Find("killZone")->gameObject().GetComponent<KillingSpikeController>();
  ASSERT_TRUE(zone);
  EXPECT_TRUE(zone->Problem().empty());
  EXPECT_TRUE(zone->_damagingObjectObject && zone->_damagingObjectWithoutTrigger);
  // The trigger variant has no glass switch, so the block breaks although the plain one may not.
  auto* glass = Make<DestroyingDynamicObjectController>("level/glass", {8, 0});
  Frames(6);
  // The trigger is called by hand with glass lying 8 units away, so the break comes from this call
  // and not from contact.
  zone->OnTriggerEnter(*glass->GetComponent<eng::Collider>());
  EXPECT_TRUE(glass->_exploded);
}

TEST_F(SharpObjectsTest, AHardLandingThudsAndRaisesDustOnlyAboveItsThreshold) {
  auto* weight = Sharp<DamagingAndKillingWithTriggerObject>("weight", {0, 0});
  weight->GetComponent<eng::RigidBody>()->SetIsKinematic(true);
  Frames(2);
  auto* dust = weight->dustArray.at(0).Get();
  ASSERT_TRUE(dust);
  EXPECT_FALSE(dust->GetMainChild()->activeSelf()) << "the puff waits hidden";
  eng::SceneObject* ground = Ground(-5);
  CannonBallController* bomb = FiredBomb({6, 6});
  // The threshold is strict: 5.0 stays silent and 5.01 thuds, while a bomb is ignored even at 30.
  // The hard case has to stay last, because its puff is still showing afterwards and would fail a
  // later row that expects it hidden.
  struct Case {
    const char* name;
    eng::SceneObject* other;
    float speed;
    bool hard;
  } cases[] = {
      {"exactly at the threshold", ground, 5.0f, false},
      {"a bomb landing on it", &bomb->gameObject(), 30.0f, false},
      {"just above it", ground, 5.01f, true},
  };
  size_t thuds = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Building the collision by hand gives an exact relative speed, which a simulated fall could
    // not promise right at the threshold.
    eng::Collision hit;
    hit.collider = c.other->GetComponent<eng::Collider>();
    hit.gameObject = c.other;
    hit.relativeVelocity = {0, c.speed};
    weight->OnCollisionEnter(hit);
    if (c.hard) ++thuds;
    // Plays gives a running total, so it is compared with the count of hard rows so far: 0, 0,
    // then 1.
    EXPECT_EQ(Plays("sounds/weightThud"), thuds);
    EXPECT_EQ(dust->GetMainChild()->activeSelf(), c.hard);
  }
  // The clip lasts 14 × 0.04 = 0.56 s, which these frames have to outlast.
  Frames(40);  // 14 frames at 0.04 s
  EXPECT_FALSE(dust->GetMainChild()->activeSelf()) << "the puff hides again at its end";
}

TEST_F(SharpObjectsTest, AKillZoneWithoutATargetSaysSoAndKillsNothing) {
  auto* spikes = Sharp<DamagingAndKillingObject>("spikesShort", {0, -1.89f});
  auto* zone = spikes->transform().Find("killZone")->gameObject().GetComponent<KillingSpikeController>();
  // Cleared before the first frame runs, so the zone starts up without a target.
  zone->objectToMessage = {};
  Ground(-2);
  // Remembers where the log stands, so that the search below sees only lines written from here on.
  size_t logFrom = eng::Log::Lines().size();
  MonstrController* m = Monster({0, 0});
  Seconds(2);
  EXPECT_FALSE(m->deathPosted());
  EXPECT_NE(zone->Problem().find("no objectToMessage"), std::string::npos);
  bool logged = false;
  for (size_t i = logFrom; i < eng::Log::Lines().size(); ++i)
    logged |= eng::Log::Lines()[i].text.find("no objectToMessage") != std::string::npos;
  EXPECT_TRUE(logged);
}

}  // namespace
}  // namespace game::level_test
