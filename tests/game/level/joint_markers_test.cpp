// Joint markers: pivots and welds between the two objects under a marker, merged bodies that
// collide where their pieces are drawn, and the arrangements a marker must refuse.
#include <cmath>

#include "engine/physics/joint.h"
#include "engine/physics/physics.h"
#include "engine/physics/polygon_collider.h"
#include "game/level/damaging_and_killing_object.h"
#include "game/level/destroying_dynamic_object_controller.h"
#include "game/level/heavy_body.h"
#include "game/level/hinge_joints.h"
#include "game/level/hinge_static_joint_hard.h"
#include "tests/game/level/level_breakables_fixture.h"

namespace game::level_test {
namespace {

// The marker tests share one order: lay out the bodies, put a marker over the spot where they
// overlap, run a frame or two so that it can do its work, and only then look at the joints, bodies
// and colliders it left.
class JointMarkersTest : public BreakablesTest {
 protected:
  void SetUp() override {
    BreakablesTest::SetUp();
    // These clips must be in the storage before a test makes its templates. A clip that does not
    // parse ends SetUp here, and gtest then skips the test body.
    for (const char* clip : {"weight", "dustPuff", "blade"})
      ASSERT_TRUE(AnimationsStorage::InitAnimationFromString(StandInClipText(clip), clip)) << clip;
  }
  // The component is returned before a frame has run, so a test can still fill in its fields, as
  // the merge test does with mainBody and secondBodies.
  template <class M> M* Marker(eng::Vec2 at) {
    eng::SceneObject* o = eng::SceneObject::Create("marker");
    o->transform().SetPosition(eng::Vec3(at, 0));
    return o->AddComponent<M>();
  }
  // A box actor on the "Default" layer, with a body unless `body` is false.
  eng::SceneObject* Box(const char* name, eng::Vec2 at, eng::Vec2 size, float turn = 0, bool body = true) {
    eng::SceneObject* o = eng::SceneObject::Create(name);
    // Critter::Start calls InitMainChild, so the actor needs a child to find.
    eng::SceneObject::Create(name, o);
    o->transform().SetPosition(eng::Vec3(at, 0));
    o->transform().SetRotation(turn);
    o->AddComponent<eng::BoxCollider>()->size = size;
    // Without gravity the boxes stay overlapped at the marker while the frames run.
    if (body) o->AddComponent<eng::RigidBody>()->SetGravityScale(0);
    o->AddComponent<Critter>();
    return o;
  }
  static std::vector<eng::Joint*> JointsOn(eng::SceneObject* o) { return o->GetComponents<eng::Joint>(); }
  // Searches only the lines from index `from` on. The caller takes the log's size before acting,
  // so a message left by an earlier case cannot satisfy a later one.
  bool Logged(size_t from, std::string_view text) {
    for (size_t i = from; i < eng::Log::Lines().size(); ++i)
      if (eng::Log::Lines()[i].text.find(text) != std::string::npos) return true;
    return false;
  }
};

TEST_F(JointMarkersTest, AWeightOnAPivotSwingsDownOntoAMonsterAndKillsIt) {
  Ground(-0.9f);
  auto* bolt = Make<StaticMovieClip>("level/pivotBolt", {0, 1});
  // Held out level to the left by its ring; it swings down under the bolt.
  auto* weight = Make<DamagingAndKillingWithTriggerObject>("level/weight", {-0.6f, 1});
  // The ring is at local (0, 0.6). Turned by -90 degrees that becomes (0.6, 0), and from the
  // weight's place at (-0.6, 1) it lands on (0, 1), exactly on the bolt and the marker.
  weight->transform().SetRotation(-90);
  MonstrController* monster = Monster({0.05f, -0.52f});
  Marker<HingeDynamicJoint>({0, 1});
  Frames(1);
  // Either object may hold the joint, so both are counted; the sum must be one.
  ASSERT_EQ(JointsOn(&bolt->gameObject()).size() + JointsOn(&weight->gameObject()).size(), 1u);
  // A kinematic body is not moved by gravity or by the pull of a joint, so the bolt stays put as
  // the fixed end of the pivot.
  EXPECT_TRUE(bolt->GetComponent<eng::RigidBody>()->isKinematic());
  RunUntil([&] { return monster->deathPosted(); }, 3);
  EXPECT_TRUE(monster->deathPosted()) << "the spikes under the weight kill it";
  Seconds(0.5);
  EXPECT_EQ(weight->_currentFrame, 1) << "one kill, one stage of blood";
  // Distance from the ring, in world space, to the pivot. It starts at 0, and the 0.05 leaves room
  // for the small drift of a joint under load.
  float reach = (weight->transform().TransformPoint({0, 0.6f}) - eng::Vec2{0, 1}).Length();
  EXPECT_LT(reach, 0.05f) << "the ring stays on the bolt";
}

TEST_F(JointMarkersTest, MergedPiecesCollideWhereTheyAreDrawn) {
  struct Case {
    const char* name;
    eng::Vec2 at;
    float turn;
    eng::Vec2 scale;
    int shape;  // 0 box, 1 polygon (a triangle), 2 circle
  } cases[] = {
      {"a turned box", {1.5f, 0.5f}, 30, {1, 1}, 0},
      {"a scaled and turned triangle", {-1.8f, 0.7f}, 45, {2, 1}, 1},
      {"a scaled circle", {0, 1.0f}, 0, {1.5f, 1.5f}, 2},
      {"a box on a quarter turn", {0, -1.0f}, 90, {1, 1}, 0},
  };
  float x = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Earlier cases stay in the scene, so each one gets its own place 20 units further on, where
    // nothing else can answer the point queries.
    x += 20;
    // The main body is itself turned by 10 degrees, so a merge that ignored the turn of the
    // receiving body would put the piece's shape in the wrong place.
    eng::SceneObject* main = Box("cartFloor", {x, 0}, {1.6f, 0.2f}, 10);
    eng::SceneObject* piece = eng::SceneObject::Create("piece");
    eng::SceneObject::Create("piece", piece);
    piece->transform().SetPosition(eng::Vec3(eng::Vec2{x, 0} + c.at, 0));
    piece->transform().SetRotation(c.turn);
    piece->transform().SetLocalScale({c.scale.x, c.scale.y, 1});
    eng::Collider* own = nullptr;
    if (c.shape == 0) {
      auto* box = piece->AddComponent<eng::BoxCollider>();
      box->size = {1, 0.2f};
      // The off-centre collider makes the offset matter as well as the size. On the quarter turn
      // the offset (0.1, 0) becomes (0, 0.1), so with the piece at (0, -1) the shape is centred on
      // (0, -0.9), 0.2 wide and 1 tall.
      box->offset = {0.1f, 0};
      own = box;
    } else if (c.shape == 1) {
      auto* tri = piece->AddComponent<eng::PolygonCollider>();
      tri->points = {{-0.3f, -0.2f}, {0.3f, -0.2f}, {0, 0.3f}};
      own = tri;
    } else {
      auto* circle = piece->AddComponent<eng::CircleCollider>();
      // Under the scale of 1.5 this is a circle of radius 0.3, with its offset grown from 0.1 to
      // 0.15.
      circle->radius = 0.2f;
      circle->offset = {0.1f, 0};
      own = circle;
    }
    piece->AddComponent<eng::RigidBody>()->SetGravityScale(0);
    // Points on and off the piece as drawn, in world space, before the merge (a grid that
    // misses the shapes' edges, where either answer is right).
    std::vector<eng::Vec2> inside, outside;
    // The grid is 24 by 24 points in the piece's own space, from -0.5863 to about 0.5637 on each
    // axis. The box reaches from -0.4 to 0.6 along u, and its left edge falls between the grid
    // values -0.4363 and -0.3863.
    for (float u = -0.5863f; u <= 0.6f; u += 0.05f)
      for (float v = -0.5863f; v <= 0.6f; v += 0.05f) {
        eng::Vec2 p = piece->transform().TransformPoint({u, v});
        (own->OverlapPoint(p) ? inside : outside).push_back(p);
      }
    // With no points inside, the count of wrongly uncovered points would be 0 whatever the merge
    // did.
    ASSERT_GT(inside.size(), 4u);
    // Remembered before the merge adds shapes to the same object, so that hitsMain can tell the
    // floor's own box from the copied ones.
    eng::Collider* original = main->GetComponent<eng::Collider>();
    auto* merge = Marker<HingeStaticJointHard>({x, 0});
    merge->mainBody = eng::Handle<eng::SceneObject>(main);
    merge->secondBodies = {eng::Handle<eng::SceneObject>(piece)};
    Frames(2);
    EXPECT_EQ(piece->transform().parent(), &main->transform());
    EXPECT_FALSE(piece->GetComponent<eng::RigidBody>());
    EXPECT_FALSE(piece->GetComponent<eng::Collider>());
    // The queries below run without another frame, so the physics world must first catch up with
    // the transforms.
    eng::Physics::SyncTransforms();
    // A hit counts only if it is a collider on the main object, is not the one it began with and
    // moves with the main body. A collider left behind on the piece would not pass.
    auto hitsMain = [&](eng::Vec2 p) {
      for (eng::Collider* hit : eng::Physics::OverlapPoint(p))
        if (&hit->gameObject() == main && hit != original && hit->attachedRigidbody() == main->GetComponent<eng::RigidBody>())
          return true;
      return false;
    };
    // The two counts check opposite errors: a shape too small or misplaced misses inside points,
    // and one too large or misplaced covers outside points.
    int wrongIn = 0, wrongOut = 0;
    for (eng::Vec2 p : inside) wrongIn += !hitsMain(p);
    for (eng::Vec2 p : outside) wrongOut += hitsMain(p);
    EXPECT_EQ(wrongIn, 0) << "points of the piece that the main body does not cover";
    EXPECT_EQ(wrongOut, 0) << "points beside the piece that the main body covers";
  }
}

TEST_F(JointMarkersTest, TheCartsTurnedSidesCatchWhatFallsWhereTheyAreDrawnAndNowhereElse) {
  Ground(-2);
  const eng::Vec2 at{0, -1.55f};  // on its wheels
  eng::SceneObject* cart = eng::Instantiate("level/cart", eng::Vec3(at, 0));
  ASSERT_TRUE(cart);
  eng::SceneObject* floor = cart->transform().Find("cartFloor") ? &cart->transform().Find("cartFloor")->gameObject() : nullptr;
  ASSERT_TRUE(floor);
  Seconds(0.5);
  auto* body = floor->GetComponent<eng::RigidBody>();
  ASSERT_TRUE(body);
  // The sides now belong to the floor and sit where they were drawn, turned by 62 degrees.
  std::vector<eng::SceneObject*> sides;
  // Only direct children of the floor are searched, so finding two sides also proves that they
  // were moved under it.
  for (eng::Transform* child : floor->transform().children())
    if (child->gameObject().name().starts_with("cartSide")) sides.push_back(&child->gameObject());
  ASSERT_EQ(sides.size(), 2u);
  eng::Physics::SyncTransforms();
  for (eng::SceneObject* side : sides) {
    SCOPED_TRACE(side->name());
    EXPECT_FALSE(side->GetComponent<eng::RigidBody>());
    int uncovered = 0;
    for (float u = -0.4f; u <= 0.4f; u += 0.1f)
      for (float v = -0.07f; v <= 0.07f; v += 0.035f) {
        bool covered = false;
        // What matters here is which body answers, not which object carries the collider, since
        // the sides have no body of their own any more.
        for (eng::Collider* hit : eng::Physics::OverlapPoint(side->transform().TransformPoint({u, v})))
          covered |= hit->attachedRigidbody() == body;
        uncovered += !covered;
      }
    EXPECT_EQ(uncovered, 0) << "points of the drawn side the cart's body misses";
  }

  // A pebble dropped just inside the right side slides down the side into the cart; one dropped
  // beside the side's upper end, where a side copied unturned would lie, falls past to the ground.
  auto pebble = [&](float x) {
    eng::SceneObject* o = eng::SceneObject::Create("pebble");
    o->transform().SetPosition(eng::Vec3(at + eng::Vec2{x, 1.6f}, 0));
    o->AddComponent<eng::CircleCollider>()->radius = 0.06f;
    auto* rb = o->AddComponent<eng::RigidBody>();
    // Switched off first, so that the small mass set next holds instead of one worked out from the
    // collider.
    rb->SetUseAutoMass(false);
    rb->SetMass(0.05f);
    return o;
  };
  eng::SceneObject* inside = pebble(1.05f);
  eng::SceneObject* outside = pebble(1.42f);
  Seconds(2.5);
  // Measured in the floor's own space, so the limits still apply if the cart has rolled or tilted
  // meanwhile.
  eng::Vec2 in = floor->transform().InverseTransformPoint(inside->transform().position().xy());
  EXPECT_LT(std::fabs(in.x), 0.8f) << "caught by the turned side and rolled onto the floor";
  EXPECT_LT(in.y, 0.3f);
  EXPECT_GT(in.y, 0.0f);
  EXPECT_LT(outside->transform().position().y, -1.8f) << "nothing of the cart where its picture has nothing";
}

TEST_F(JointMarkersTest, APivotOrWeldJoinsExactlyTwoBodiesAndRefusesTheRest) {
  struct Case {
    const char* name;
    bool weld;
    int joints;            // joints built
    const char* logLine;   // expected in the log, or null
  };
  // The switch below picks the objects by row number, so a row added or moved here needs the same
  // change there.
  const Case cases[] = {
      {"two colliders of one object and one of another", false, 1, nullptr},
      {"three objects", false, 0, "finds 3 solid objects"},
      {"a weight and its own kill zone", true, 0, "move with one body"},
      {"a solid object and another's trigger, welded", true, 1, nullptr},
      {"a second object without an actor", false, 0, "has no actor to hold the joint"},
  };
  float x = 0;
  for (size_t k = 0; k < std::size(cases); ++k) {
    const Case& c = cases[k];
    SCOPED_TRACE(c.name);
    x += 20;
    eng::Vec2 at{x, 0};
    std::vector<eng::SceneObject*> made;
    switch (k) {
      case 0: {
        // The box and the circle on this object both cover the marker, yet they must count as one
        // object, leaving a pair with the second box.
        eng::SceneObject* a = Box("a", at, {0.4f, 0.4f});
        a->AddComponent<eng::CircleCollider>()->radius = 0.3f;
        made = {a, Box("b", at + eng::Vec2{0.1f, 0}, {0.4f, 0.4f})};
        break;
      }
      case 1:
        made = {Box("a", at, {0.4f, 0.4f}), Box("b", at, {0.4f, 0.4f}), Box("c", at, {0.4f, 0.4f})};
        break;
      case 2: {
        auto* weight = Make<DamagingAndKillingWithTriggerObject>("level/weight", at + eng::Vec2{0, 0.5f});
        // Kinematic, so that it does not fall away from the marker during the frames that follow.
        weight->GetComponent<eng::RigidBody>()->SetIsKinematic(true);
        made = {&weight->gameObject()};
        break;
      }
      case 3: {
        auto* blade = Make<DamagingAndKillingWithTriggerObject>("level/blade", at + eng::Vec2{0, 1.98f});
        blade->GetComponent<eng::RigidBody>()->SetIsKinematic(true);
        made = {Box("a", at, {0.3f, 0.3f}), &blade->gameObject()};
        break;
      }
      case 4: {
        // Neither has an actor, so whichever comes second cannot hold the joint.
        for (const char* name : {"plain", "bare"}) {
          eng::SceneObject* o = eng::SceneObject::Create(name);
          o->transform().SetPosition(eng::Vec3(at, 0));
          o->AddComponent<eng::BoxCollider>()->size = {0.4f, 0.4f};
          o->AddComponent<eng::RigidBody>()->SetGravityScale(0);
          made.push_back(o);
        }
        break;
      }
    }
    // Taken just before the marker is made, so only this case's messages are searched.
    size_t logFrom = eng::Log::Lines().size();
    if (c.weld) Marker<HingeStaticJoint>(at);
    else Marker<HingeDynamicJoint>(at);
    Frames(2);
    size_t joints = 0;
    for (eng::SceneObject* o : made) joints += JointsOn(o).size();
    EXPECT_EQ(joints, static_cast<size_t>(c.joints));
    if (c.logLine) {
      EXPECT_TRUE(Logged(logFrom, c.logLine)) << c.logLine;
    }
    if (c.joints == 1) {
      // The joint lives on the first object and is recorded on the second one's actor.
      eng::SceneObject* holder = JointsOn(made[0]).empty() ? made[1] : made[0];
      eng::SceneObject* held = holder == made[0] ? made[1] : made[0];
      // The object at the other end keeps a reference to the joint, which lets it break a joint it
      // does not hold itself.
      auto& recorded = held->GetComponent<BaseActor>()->_jointReferecncesList;
      ASSERT_EQ(recorded.size(), 1u);
      EXPECT_EQ(recorded[0].Get(), JointsOn(holder).at(0));
    }
  }
}

TEST_F(JointMarkersTest, BreakingTheSecondObjectFreesTheFirst) {
  eng::SceneObject* first = Box("first", {0, 0}, {0.4f, 0.4f}, 0, false);  // gets a kinematic body
  eng::SceneObject* second = Box("second", {0.15f, 0}, {0.4f, 0.4f});
  // The first box covers x from -0.2 to 0.2 and the second from -0.05 to 0.35, so the marker at
  // 0.1 lies in both.
  Marker<HingeDynamicJoint>({0.1f, 0});
  Frames(2);
  ASSERT_EQ(JointsOn(first).size(), 1u);
  EXPECT_TRUE(first->GetComponent<eng::RigidBody>()->isKinematic());
  EXPECT_TRUE(first->GetComponent<BaseActor>()->noNeedRestoreKinematicOption);
  // Called on the second object although the joint sits on the first: the recorded reference is
  // what reaches across.
  second->GetComponent<BaseActor>()->DestroyJointsReferences();
  Frames(1);
  EXPECT_TRUE(JointsOn(first).empty());
}

TEST_F(JointMarkersTest, AHeavyBodyShattersGlassItTouchesUnlessItIsProtected) {
  Ground(-2);
  auto* plain = Make<DestroyingDynamicObjectController>("level/glass", {-3, -1.5f});
  auto* guarded = Make<DestroyingDynamicObjectController>("level/glass", {3, -1.5f});
  // The one setting in which the two panes differ, so it alone must account for the different
  // outcomes.
  guarded->breakFromSharp = true;
  // Neither cracks from knocks, so only the stone's trigger can break them.
  plain->canCrackFromHit = guarded->canCrackFromHit = false;
  Frames(6);
  Make<HeavyBody>("building/heavyStone", {-3, 0});
  Make<HeavyBody>("building/heavyStone", {3, 0});
  Seconds(1.5);
  EXPECT_TRUE(plain->_exploded);
  EXPECT_FALSE(guarded->_exploded) << "glass that only sharp contact breaks ignores the heavy body's trigger";
}

}  // namespace
}  // namespace game::level_test
