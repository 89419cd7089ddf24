// Glass: crack stages from hits, the heavy or very hard hit that breaks it a moment later,
// explosions, sharp hits, fire, and the shattering that lets its shards fly.
#include "game/level/destroying_dynamic_object_controller.h"
#include "tests/game/level/level_breakables_fixture.h"

namespace game::level_test {
namespace {

// The tests feed contacts straight to the glass with chosen speeds, which keeps the thresholds
// exact; the last one drops a real slab. The block from the template has three stages and four
// shards, cracks above a speed of 3 and breaks by itself from a very hard hit.
class GlassTest : public BreakablesTest {
 protected:
  void SetUp() override {
    BreakablesTest::SetUp();
    Ground();
    glass = Make<DestroyingDynamicObjectController>("level/glass", {0, -1.5f});
    handle = eng::Handle<DestroyingDynamicObjectController>(glass);
    hitter = MakeCritter({-5, 0.5f});
    // Four shards need four frames, so six leave a margin. A test that broke the glass earlier
    // could find some shards not ready.
    Frames(6);  // its shards are prepared one per frame
  }

  // A contact with `by` at `speed`, as the physics reports it to the glass; `by` is put just
  // above the glass.
  void Hit(BaseActor* by, float speed) {
    by->transform().SetPosition(glass->transform().position() + eng::Vec3(0, 0.9f, 0));
    eng::Collision c;
    c.collider = by->GetComponent<eng::Collider>();
    c.gameObject = &by->gameObject();
    c.rigidbody = by->GetComponent<eng::RigidBody>();
    c.relativeVelocity = {0, -speed};
    glass->OnCollisionEnter(c);
  }
  // Either of the two clips counts, because the glass may play one or the other for the same
  // event.
  size_t Cracks() { return PlaysOfAny({"sounds/glassCrack1", "sounds/glassCrack2"}); }
  size_t Breaks() { return PlaysOfAny({"sounds/glassBreak1", "sounds/glassBreak2"}); }

  DestroyingDynamicObjectController* glass = nullptr;
  eng::Handle<DestroyingDynamicObjectController> handle;
  Critter* hitter = nullptr;
};

TEST_F(GlassTest, ItStartsWholeWithItsShardsPreparedAndHidden) {
  EXPECT_EQ(glass->_totalFrames, 3);
  EXPECT_EQ(glass->_currentFrame, 0);
  ASSERT_EQ(glass->_pieceControllers.size(), 4u);
  for (const auto& p : glass->_pieceControllers) {
    EXPECT_TRUE(p->pieceInited());
    EXPECT_FALSE(p->gameObject().activeSelf());
  }
}

TEST_F(GlassTest, HardHitsCrackItStageByStageAndTheThirdCrackShatters) {
  // The limit itself does not count: 3.0 leaves the glass whole and 3.5 cracks it.
  Hit(hitter, 3.0f);  // not above the sensitivity
  EXPECT_EQ(glass->_currentFrame, 0);
  Hit(hitter, 3.5f);
  EXPECT_EQ(glass->_currentFrame, 1);
  // Just under the speed that breaks it outright, so even this hit is worth a single stage.
  Hit(hitter, 11.9f);
  EXPECT_EQ(glass->_currentFrame, 2);
  EXPECT_FALSE(glass->_exploded);
  EXPECT_EQ(Cracks(), 2u);
  Hit(hitter, 5);
  EXPECT_TRUE(glass->_exploded) << "a block of three stages shatters on its third crack";
  EXPECT_EQ(Breaks(), 1u);
  // The block is already shattered, so a blow hard enough to break a whole one adds no second
  // sound.
  Hit(hitter, 20);
  EXPECT_EQ(Breaks(), 1u);
}

TEST_F(GlassTest, AHeavyOrVeryHardHitBreaksItAMomentLater) {
  struct Case {
    const char* name;
    bool heavy;
    float speed;
  };
  float x = 0;
  for (const Case& c : {Case{"a heavy body, however slow", true, 0.1f}, Case{"a very hard hit", false, 12.5f}}) {
    SCOPED_TRACE(c.name);
    x += 10;  // clear of the shards of the block before
    auto* block = Make<DestroyingDynamicObjectController>("level/glass", {x, -1.5f});
    // Hit() works on the member, so the new block takes its place for this case and the old one is
    // put back at the end of the loop.
    std::swap(glass, block);
    Frames(6);
    // Set in both cases, so the heaviness of the first does not carry over to the second, where
    // speed alone must do the work.
    hitter->isHeavy = c.heavy;
    Hit(hitter, c.speed);
    EXPECT_TRUE(glass->_isDelayingBeforeBrokeFromHit);
    Hit(hitter, 4);  // a crack in between changes nothing
    EXPECT_EQ(glass->_currentFrame, 0);
    Seconds(0.06);
    EXPECT_FALSE(glass->_exploded);
    // 0.06 s is too early and 0.09 s is enough, which places the break between the two.
    Seconds(0.03);
    EXPECT_TRUE(glass->_exploded);
    std::swap(glass, block);
  }
  // One break for each of the two blocks and no cracks: the hits at speed 4 during the delay were
  // ignored.
  EXPECT_EQ(Breaks(), 2u);
  EXPECT_EQ(Cracks(), 0u);
}

TEST_F(GlassTest, HitsFromThingsThatAreNotActorsDoNothing) {
  eng::SceneObject* plain = StaticBox("plain", {5, 5}, {1, 1});
  eng::Collision c;
  c.collider = plain->GetComponent<eng::Collider>();
  c.gameObject = plain;
  // A speed of 50 would break the glass at once if it came from an actor, so what stops it is the
  // kind of object and not the force.
  c.relativeVelocity = {0, 50};
  glass->OnCollisionEnter(c);
  EXPECT_EQ(glass->_currentFrame, 0);
  EXPECT_FALSE(glass->_isDelayingBeforeBrokeFromHit);
}

TEST_F(GlassTest, AnExplosionShattersItOrWearsASturdyBlockDownOneStage) {
  eng::SceneObject* blast = eng::SceneObject::Create("blast");
  blast->transform().SetPosition({-1.5f, -1.5f, 0});
  // This flag makes the block sturdy: the blast costs it one stage. With the flag back on, the
  // next blast shatters it at once, though it has a stage left.
  glass->canCrackFromHit = false;
  glass->Explode(blast);
  EXPECT_EQ(glass->_currentFrame, 1);
  EXPECT_FALSE(glass->_exploded);
  glass->canCrackFromHit = true;
  glass->Explode(blast);
  EXPECT_TRUE(glass->_exploded);
  EXPECT_EQ(glass->_explosionPosition, (eng::Vec2{-1.5f, -1.5f}));
}

TEST_F(GlassTest, TheFirstSharpHitOnlyUsesUpItsProtection) {
  glass->skipFirstSharpHit = true;
  glass->canCrackFromHit = false;
  glass->InstantBreaking(&hitter->gameObject());
  EXPECT_FALSE(glass->_exploded);
  EXPECT_FALSE(glass->skipFirstSharpHit);
  // The first call used up the protection by clearing the flag, so this one goes through.
  glass->InstantBreaking(&hitter->gameObject());
  EXPECT_TRUE(glass->_exploded) << "the second sharp hit shatters it, sturdy or not";
}

TEST_F(GlassTest, GlassThatBreaksOnSharpContactIgnoresTheSharedSharpHit) {
  glass->breakFromSharp = true;
  glass->InstantBreaking(&hitter->gameObject());
  EXPECT_FALSE(glass->_exploded);
  hitter->gameObject().SetTag("Sharp");
  // 0.1 is far below the cracking speed of 3, so the break can come only from the tag.
  Hit(hitter, 0.1f);
  EXPECT_TRUE(glass->_isDelayingBeforeBrokeFromHit) << "touching a sharp actor breaks it";
  Seconds(0.1);
  EXPECT_TRUE(glass->_exploded);
}

TEST_F(GlassTest, FireWearsItDownOneStagePerBurn) {
  glass->canCountLives = true;
  glass->lives = 30;
  // Lives go 30, 20, 10, 0. The first two burns add a stage each; the third uses up the last lives
  // and leaves the glass at stage 2, unshattered.
  glass->DecreaseLive(10);
  glass->DecreaseLive(10);
  EXPECT_EQ(glass->_currentFrame, 2);
  glass->DecreaseLive(10);  // out of lives: nothing more
  EXPECT_EQ(glass->_currentFrame, 2);
  EXPECT_FALSE(glass->_exploded);
}

TEST_F(GlassTest, ShatteringFreesTheShardsReportsTheBreakAndRemovesTheBlock) {
  level->dyingObjectCPTrue.emplace_back(&glass->gameObject());
  level->liveAfterCompleteObjectCPTrue.emplace_back(&glass->gameObject());
  // Copied before the blast, so the shards can still be checked whatever the block does with its
  // own list.
  PieceList shards = glass->_pieceControllers;
  hitter->transform().SetPosition({-3, -1.5f, 0});
  glass->Explode(&hitter->gameObject());  // the blow comes from the left
  EXPECT_TRUE(level->propertyCP);
  // The block still exists at this point, so the entry was cleared by the shattering itself and
  // not by the object's removal.
  EXPECT_FALSE(level->liveAfterCompleteObjectCPTrue[0]);
  EXPECT_FALSE(glass->GetMainChild()->activeSelf());
  Frames(5);
  EXPECT_FALSE(glass->GetComponent<eng::RigidBody>());
  EXPECT_FALSE(glass->GetComponent<eng::Collider>());
  for (const auto& s : shards) {
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->gameObject().activeSelf());
    EXPECT_EQ(s->transform().parent(), nullptr) << "the shards outlive the block";
    // The blow is at x = -3 and the block at 0, so the shards must fly to the right.
    EXPECT_GT(s->rb->velocity().x, 1.0f) << "away from the blow";
    EXPECT_TRUE(s->IsInvoking("_StartDisappear"));
  }
  // The block lives on hidden for about 4 s without its body and collider: after the five frames,
  // 3.8 s is too early and 0.3 s more is enough.
  Seconds(3.8);
  EXPECT_TRUE(handle);
  Seconds(0.3);
  EXPECT_FALSE(handle);
}

TEST_F(GlassTest, NothingShattersOutsideALevel) {
  LevelController::levelController = nullptr;
  glass->Explode(nullptr);
  EXPECT_FALSE(glass->_exploded);
  // Puts the level back before the test ends, as the pointer is shared and static.
  LevelController::levelController = level;
}

TEST_F(GlassTest, AStoneSlabDroppedOnItCracksIt) {
  // Real physics: a slab falling nearly two metres lands at some 6 units a second, above the
  // template's crack sensitivity and below its break sensitivity.
  auto* slab = Make<StaticMovieClip>("building/stoneSlab1", {0, -0.05f + 1.1f});
  ASSERT_TRUE(slab);
  // Time for the slab to fall and come to rest. One crack and one sound also show that lying on
  // the glass does not wear it down further.
  Seconds(1.5);
  EXPECT_EQ(glass->_currentFrame, 1);
  EXPECT_FALSE(glass->_exploded);
  EXPECT_EQ(Cracks(), 1u);
}

}  // namespace
}  // namespace game::level_test
