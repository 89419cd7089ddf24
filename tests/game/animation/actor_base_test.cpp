/*
 * Checks how clip actors set themselves up, lose lives, hand out explosion points and are
 * destroyed, and how static actors take their sprite orders. A clip's text goes into
 * AnimationsStorage before the controller that reads it is set up; the actor component is added
 * last and is then either initialised by a direct call or left to start by itself in the next
 * frame. StaticMovieClip::orderStatic is shared between static actors and outlives a test, so the
 * test that compares exact orders sets it first. Set-up failures are recognised by a false result
 * together with a text in the log.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/log.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/circle_collider.h"
#include "engine/physics/joint.h"
#include "engine/physics/polygon_collider.h"
#include "engine/physics/rigid_body.h"
#include "game/animation/base_actor.h"
#include "game/animation/movie_clip_base.h"
#include "game/animation/movie_clip_prop.h"
#include "game/animation/static_movie_clip.h"
#include "tests/game/animation/clip_test_support.h"

namespace game {
namespace {

using namespace clip_test;

// Writes down which hook ran and the value of lives it saw, so one comparison covers the choice of
// hook, the order and the timing. "decrease 70" after a hit of 30 shows that lives are lowered
// before the hook is called.
class CountingActor : public MovieClipBase {
 public:
  std::vector<std::string> calls;
  void DecreaseLiveMovieClip() override { calls.push_back("decrease " + std::to_string(lives)); }
  void NoLives() override { calls.push_back("none " + std::to_string(lives)); }
  void DestroyMovieClipActor() override { calls.push_back("destroy"); }
};

// Two sequences, "parts" and "first", each with a single frame that holds only part 0, which is
// why the clip needs just one child named "0".
const char* const kBrick = "parts*1*1#0$0$0$0$1$1$1@first*1*1#0$0$0$0$1$1$1";

// Both builders return actors that are not initialised yet. Tests rely on this to add colliders or
// bodies and to change fields before calling the init method or running a frame.
class ActorTest : public ClipTest {
 protected:
  // An actor "brick (3)" whose main child "brick" is a one-part clip.
  template <class T = CountingActor>
  T* ClipActor(const std::string& name = "brick (3)") {
    // The child's name stays "brick" whatever name is passed in, so a caller's name has to contain
    // "brick" or the actor will not find its main child.
    AnimationsStorage::InitAnimationFromString(kBrick, "brick");
    eng::SceneObject* actor = eng::SceneObject::Create(name);
    MakeClip("brick", {"0"}, actor);
    return actor->AddComponent<T>();
  }
  // A static actor with its sprite on main child "stone", on layer `layer`.
  StaticMovieClip* StaticActor(SortingLayersMovieClip layer, int sceneOrder = 0) {
    eng::SceneObject* actor = eng::SceneObject::Create("stone");
    actor->AddComponent<MovieClipProp>()->sortingLayerMovieClip = layer;
    eng::SceneObject* main = AddPart(actor, "stone", "stone_staticMovieClip");
    // Set-up adds the running order to the order already on the renderer, so this value acts as an
    // offset within the layer.
    main->GetComponent<eng::SpriteRenderer>()->order = sceneOrder;
    return actor->AddComponent<StaticMovieClip>();
  }
};

TEST_F(ActorTest, LivesGoDownUntilNoLivesRunsOnce) {
  auto* actor = ClipActor();
  actor->DecreaseLive(30);
  EXPECT_EQ(actor->lives, 70);
  // This hit lands exactly on 0, so NoLives runs in place of DecreaseLiveMovieClip. It also clears
  // _canDecreaseLives, and the next hit of 10 neither takes lives below 0 nor calls a hook.
  actor->DecreaseLive(70);
  actor->DecreaseLive(10);
  EXPECT_EQ(actor->calls, (std::vector<std::string>{"decrease 70", "none 0"}));
  EXPECT_FALSE(actor->_canDecreaseLives);
  EXPECT_EQ(actor->lives, 0);

  auto* fresh = ClipActor("brick (4)");
  // A single hit that takes all 100 lives goes straight to NoLives, with no "decrease" entry
  // before it.
  fresh->DecreaseLive(100);
  EXPECT_EQ(fresh->calls, (std::vector<std::string>{"none 0"}));
}

TEST_F(ActorTest, ExplosionPointsFollowTheColliderWhenAskedTo) {
  using Points = std::vector<eng::Vec3>;
  struct Case {
    const char* what;
    // Copied to hardCheckWithExplosion. When it is false the collider is ignored and a single
    // point is returned.
    bool hard;
    std::function<void(eng::SceneObject*)> addCollider;
    Points expected;
  };
  // The lists are compared in order, and each ends with the origin, where the actor stands. A box
  // of 2 x 1 gives corners at plus and minus half its size, so x is -1 or 1 and y is -0.5 or 0.5.
  // The polygon collider contributes one more point before the last, hence two equal entries.
  const Case cases[] = {
      {"box 2 x 1", true,
       [](eng::SceneObject* o) {
         auto* box = o->AddComponent<eng::BoxCollider>();
         box->size = {2, 1};
         // With the offset counted in, the corners' x would be 4 and 6 instead of -1 and 1.
         box->offset = {5, 5};  // not added
       },
       {{-1, -0.5f, 0}, {1, -0.5f, 0}, {-1, 0.5f, 0}, {1, 0.5f, 0}, {0, 0, 0}}},
      {"circle 0.5", true, [](eng::SceneObject* o) { o->AddComponent<eng::CircleCollider>()->radius = 0.5f; },
       {{0.5f, 0, 0}, {-0.5f, 0, 0}, {0, 0.5f, 0}, {0, -0.5f, 0}, {0, 0, 0}}},
      {"polygon", true, [](eng::SceneObject* o) { o->AddComponent<eng::PolygonCollider>(); }, {{0, 0, 0}, {0, 0, 0}}},
      {"no collider", true, [](eng::SceneObject*) {}, {{0, 0, 0}}},
      {"box, soft check", false, [](eng::SceneObject* o) { o->AddComponent<eng::BoxCollider>()->size = {2, 1}; },
       {{0, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* actor = ClipActor();
    c.addCollider(&actor->gameObject());
    actor->hardCheckWithExplosion = c.hard;
    ASSERT_TRUE(actor->InitMovieClipBase(0, false));
    EXPECT_EQ(actor->GetPointsForExplosion(), c.expected);
    eng::Destroy(&actor->gameObject());
    Frames(1);
  }
}

TEST_F(ActorTest, TheMainChildIsTheFirstChildNamedInsideTheActorsName) {
  // The child's name sits in the middle of the actor's name, so the match has to accept any
  // position, not only the start.
  auto* actor = ClipActor("copy of brick (3)");
  // A child before it whose name is not part of the actor's name is passed over.
  eng::SceneObject::Create("glow", &actor->gameObject())->transform().SetAsFirstSibling();
  ASSERT_TRUE(actor->InitMovieClipBase(0, false));
  EXPECT_EQ(actor->GetMainChild()->name(), "brick");
  EXPECT_TRUE(actor->GetAnimationOfMovieClip()->ready());

  // "stone" does not contain "brick", so the child is not accepted even though it is the only one.
  auto* orphan = eng::SceneObject::Create("stone")->AddComponent<CountingActor>();
  eng::SceneObject::Create("brick", &orphan->gameObject());
  EXPECT_FALSE(orphan->InitMovieClipBase(0, false));
  EXPECT_TRUE(eng::Log::Contains("actor \"stone\" has no main child"));

  // A main child without a clip controller.
  AnimationsStorage::InitAnimationFromString(kBrick, "wall");
  // The clip data for "wall" is stored and the names match, which leaves the absent controller as
  // the only reason to fail.
  auto* bare = eng::SceneObject::Create("wall")->AddComponent<CountingActor>();
  eng::SceneObject::Create("wall", &bare->gameObject());
  EXPECT_FALSE(bare->InitMovieClipBase(0, false));
  EXPECT_TRUE(eng::Log::Contains("has no AnimationMovieClipController"));
}

TEST_F(ActorTest, ABrokenClipLeavesTheActorUninitialisedWithoutCrashing) {
  // The letter x stands where a number belongs, so the text cannot be read as a clip and the
  // controller has no data.
  AnimationsStorage::InitAnimationFromString("parts*1*1#0$x$0$0$1$1$1", "rotten");
  eng::SceneObject* actor = eng::SceneObject::Create("rotten (1)");
  MakeClip("rotten", {"0"}, actor);
  auto* a = actor->AddComponent<CountingActor>();
  Frames(2);  // it sets itself up when it starts
  // _isBaseInited only says that set-up has been attempted; baseReady() says whether it succeeded.
  // Code that needs a usable clip has to ask the second one.
  EXPECT_TRUE(a->_isBaseInited);
  EXPECT_FALSE(a->baseReady());
  EXPECT_TRUE(eng::Log::Contains("its clip \"rotten\" did not load"));
}

TEST_F(ActorTest, AClipActorSetsItselfUpWhenItStarts) {
  auto* actor = ClipActor();
  auto* body = actor->gameObject().AddComponent<eng::RigidBody>();
  actor->storedIsKinematicOption = true;
  Frames(1);
  EXPECT_TRUE(actor->baseReady());
  EXPECT_EQ(actor->_rigidBody.Get(), body);
  EXPECT_TRUE(body->isKinematic());
}

TEST_F(ActorTest, TheStoredBodyTypeIsForcedUnlessAJointBuilderSaidNot) {
  // The first two rows start the body with the opposite of the stored value, so the write is
  // visible. In the last two noNeed is set and the body keeps what it had: stored true with start
  // false stays false.
  struct Case {
    bool stored, noNeed, startKinematic, expectKinematic;
  } cases[] = {
      {true, false, false, true}, {false, false, true, false}, {true, true, false, false}, {false, true, true, true},
  };
  for (const Case& c : cases) {
    auto* actor = ClipActor();
    auto* body = actor->gameObject().AddComponent<eng::RigidBody>();
    body->SetIsKinematic(c.startKinematic);
    actor->storedIsKinematicOption = c.stored;
    actor->noNeedRestoreKinematicOption = c.noNeed;
    actor->RestoreIsKinematicOption(body);
    EXPECT_EQ(body->isKinematic(), c.expectKinematic) << c.stored << c.noNeed << c.startKinematic;
    actor->RestoreIsKinematicOption(nullptr);  // no body: nothing to do
  }
}

TEST_F(ActorTest, TheColliderGetsAMaterialOfItsOwnAndAForcedSetUpRedoesIt) {
  auto* actor = ClipActor();
  auto* box = actor->gameObject().AddComponent<eng::BoxCollider>();
  actor->friction = 0.7f;
  actor->bounciness = 0.2f;
  ASSERT_TRUE(actor->InitMovieClipBase(40, false));
  EXPECT_EQ(box->material, (eng::PhysicsMaterial{0.7f, 0.2f}));
  EXPECT_EQ(actor->GetAnimationOfMovieClip()->spriteOrderForAnimation, 40);

  actor->friction = 0.1f;
  ASSERT_TRUE(actor->InitMovieClipBase(55, false));  // not forced: nothing again
  EXPECT_FLOAT_EQ(box->material.friction, 0.7f);
  // Forcing applies the physics fields again, but the clip's order stays at 40 rather than 55,
  // because the controller keeps an order that is already non-zero.
  ASSERT_TRUE(actor->InitMovieClipBase(55, true));
  EXPECT_FLOAT_EQ(box->material.friction, 0.1f);
  EXPECT_EQ(actor->GetAnimationOfMovieClip()->spriteOrderForAnimation, 40);

  auto* plain = ClipActor("brick (9)");
  auto* plainBox = plain->gameObject().AddComponent<eng::BoxCollider>();
  // With this off the collider keeps its default material, although friction has been set to 0.9.
  plain->usePhysicsData = false;
  plain->friction = 0.9f;
  ASSERT_TRUE(plain->InitMovieClipBase(0, false));
  EXPECT_EQ(plainBox->material, eng::PhysicsMaterial{});
}

TEST_F(ActorTest, JointsOnTheActorAndThoseHoldingItAreDestroyed) {
  auto* actor = ClipActor();
  auto* own = actor->gameObject().AddComponent<eng::HingeJoint>();
  eng::SceneObject* other = eng::SceneObject::Create("chain");
  auto* holding = other->AddComponent<eng::FixedJoint>();
  auto* gone = other->AddComponent<eng::HingeJoint>();
  auto* unrelated = other->AddComponent<eng::HingeJoint>();
  actor->AddJoint(holding);
  actor->AddJoint(gone);
  // This joint was registered with AddJoint and is destroyed before the clean-up, which therefore
  // has to cope with an entry whose joint no longer exists.
  eng::Destroy(gone);
  // Handles can still be asked after their joint is destroyed, which a raw pointer cannot. The
  // unrelated joint shares the object "chain" with the others but was never registered, so it has
  // to survive.
  eng::Handle<eng::Joint> hOwn(own), hHolding(holding), hUnrelated(unrelated);

  actor->DestroyJointsReferences();
  EXPECT_FALSE(hOwn);
  EXPECT_FALSE(hHolding);
  EXPECT_TRUE(hUnrelated);
  Frames(1);
  EXPECT_TRUE(hUnrelated);
}

TEST_F(ActorTest, DestroyMovieClipRunsTheLastStepThenTheObjectGoes) {
  auto* actor = ClipActor();
  eng::Handle<eng::SceneObject> object(&actor->gameObject());
  actor->DestroyMovieClip();
  EXPECT_EQ(actor->calls, (std::vector<std::string>{"destroy"}));
  // The object counts as gone as soon as the call returns, before another frame has run.
  EXPECT_FALSE(object);
}

TEST_F(ActorTest, StaticActorsTakeRunningOrdersOnTheirLayer) {
  StaticMovieClip::orderStatic = StaticMovieClip::kLevelStartOrder;
  std::vector<StaticMovieClip*> actors = {StaticActor(SortingLayersMovieClip::Static),
                                          StaticActor(SortingLayersMovieClip::Static),
                                          StaticActor(SortingLayersMovieClip::Dynamic_2, 5)};
  // Orders follow the sequence of these calls, across layers: -30000, -29999, then -29998 + 5 =
  // -29993.
  for (auto* a : actors) ASSERT_TRUE(a->InitStaticMovieClip());
  EXPECT_EQ(actors[0]->spriteRenderer()->order, -30000);
  EXPECT_EQ(actors[1]->spriteRenderer()->order, -29999);
  EXPECT_EQ(actors[2]->spriteRenderer()->order, -30000 + 2 + 5);
  EXPECT_EQ(actors[0]->spriteRenderer()->sortingLayer, "Static");
  EXPECT_EQ(actors[2]->spriteRenderer()->sortingLayer, "Dynamic_2");
  // Three values were taken from -30000. The third actor's own 5 does not move the counter.
  EXPECT_EQ(StaticMovieClip::orderStatic, -29997);

  // One that starts by itself takes the next value; one without automatic order takes none.
  auto* late = StaticActor(SortingLayersMovieClip::Pieces);
  auto* fixed = StaticActor(SortingLayersMovieClip::Pieces, 3);
  // Has to be set before the frame in which the actor starts. Without automatic order the layer is
  // left alone too, so it stays "Default" although the prop says Pieces.
  fixed->useAutomaticOrder = false;
  Frames(1);
  EXPECT_EQ(late->spriteRenderer()->order, -29997);
  EXPECT_EQ(fixed->spriteRenderer()->order, 3);
  EXPECT_EQ(fixed->spriteRenderer()->sortingLayer, "Default");
  EXPECT_EQ(StaticMovieClip::orderStatic, -29996);
  StaticMovieClip::orderStatic = 0;
}

TEST_F(ActorTest, StaticActorOptionsAndFailures) {
  auto* hidden = StaticActor(SortingLayersMovieClip::Static);
  hidden->isInvisible = true;
  auto* body = hidden->gameObject().AddComponent<eng::RigidBody>();
  auto* box = hidden->gameObject().AddComponent<eng::BoxCollider>();
  hidden->storedIsKinematicOption = true;
  hidden->friction = 0.3f;
  ASSERT_TRUE(hidden->InitStaticMovieClip());
  // Being invisible only switches the renderer off; set-up still succeeds and the body and
  // collider get their values.
  EXPECT_FALSE(hidden->spriteRenderer()->enabled());
  EXPECT_TRUE(body->isKinematic());
  EXPECT_FLOAT_EQ(box->material.friction, 0.3f);

  eng::SceneObject* noProp = eng::SceneObject::Create("stone");
  AddPart(noProp, "stone", "stone_staticMovieClip");
  EXPECT_FALSE(noProp->AddComponent<StaticMovieClip>()->InitStaticMovieClip());
  EXPECT_TRUE(eng::Log::Contains("orders itself automatically but has no MovieClipProp"));

  // This actor has no MovieClipProp either, yet the renderer is what gets reported.
  eng::SceneObject* noRenderer = eng::SceneObject::Create("stone");
  eng::SceneObject::Create("stone", noRenderer);
  EXPECT_FALSE(noRenderer->AddComponent<StaticMovieClip>()->InitStaticMovieClip());
  EXPECT_TRUE(eng::Log::Contains("has no sprite renderer"));
}

TEST(SortingLayersMovieClipNames, EveryValueNamesItsLayer) {
  const char* names[] = {"Default", "Triggers", "Static", "Dynamic_1", "Dynamic_2", "Monsters", "Blobs", "DestroyingBricks",
                         "Bombs", "Pieces", "Blood", "Fire", "Explosion", "CannonDulo", "Cannon"};
  // The names are indexed by the enum's numeric value, so reordering or inserting a value means
  // changing this list as well. A value outside the range falls back to "Default".
  for (int v = 0; v < 15; ++v) EXPECT_EQ(SortingLayerName(static_cast<SortingLayersMovieClip>(v)), names[v]);
  EXPECT_EQ(SortingLayerName(static_cast<SortingLayersMovieClip>(99)), "Default");
}

}  // namespace
}  // namespace game
