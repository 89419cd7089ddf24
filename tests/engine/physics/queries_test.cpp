// Overlap queries and casts: what they see, in what order, through which layers.
#include "physics_fixture.h"

namespace physics_test {
namespace {

TEST_F(PhysicsTest, OverlapCircleReturnsEveryColliderInCreationOrder) {
  // Made right to left, so creation order differs from any spatial order.
  SceneObject* c = StaticBox("c", {1.2f, 0}, {0.5f, 0.5f});
  SceneObject* b = Ball("b", {0, 0}, 0.3f, false);
  SceneObject* a = StaticBox("a", {-1.2f, 0}, {0.5f, 0.5f});
  a->GetComponent<Collider>()->isTrigger = true;
  SceneObject* far = Ball("far", {5, 0}, 0.3f, false);
  SceneObject* twoShapes = StaticBox("two", {0, 1}, {0.2f, 0.2f});
  twoShapes->AddComponent<CircleCollider>()->radius = 0.1f;
  Physics::SyncTransforms();
  auto found = Physics::OverlapCircle({0, 0}, 1.3f);
  std::vector<Collider*> want = {c->GetComponent<Collider>(), b->GetComponent<Collider>(), a->GetComponent<Collider>(),
                                 twoShapes->GetComponents<Collider>()[0], twoShapes->GetComponents<Collider>()[1]};
  // Comparing vectors checks the order as well as the contents. The ball called far is missing
  // because its nearest point is 4.7 away.
  EXPECT_EQ(found, want);
  EXPECT_EQ(Physics::OverlapCircle({0, 0}, 1.3f, LayerMask::Everything(), false).size(), 4u);  // no trigger
  // StaticBox sets no layer, so despite the builder's name nothing here is on the Static layer.
  EXPECT_TRUE(Physics::OverlapCircle({0, 0}, 1.3f, LayerMask::GetMask({"Static"})).empty());
  // This circle spans x 5.15 to 5.25, wholly inside the ball that ends at 5.3, so being contained
  // counts as overlapping even though no outlines cross.
  EXPECT_EQ(Physics::OverlapCircle({5.2f, 0}, 0.05f), std::vector<Collider*>{far->GetComponent<Collider>()});
  // Just out of reach of the box's corner; then just in.
  EXPECT_TRUE(Physics::OverlapCircle({1.45f + 0.3f, 0.25f + 0.3f}, 0.42f).empty());
  // The corner is at (1.45, 0.25), so the centre is 0.3 * sqrt(2), about 0.424, away from it:
  // between the two radii.
  EXPECT_EQ(Physics::OverlapCircle({1.45f + 0.3f, 0.25f + 0.3f}, 0.43f).size(), 1u);
  // A destroyed collider is gone from queries at once.
  Destroy(b);
  // No frame or sync has run since Destroy, yet only four of the five colliders are left.
  EXPECT_EQ(Physics::OverlapCircle({0, 0}, 1.3f).size(), 4u);
  // Both shapes of the one object reach up to y = 1.1, so 1.05 lies in both and 1.15 in neither.
  // Each collider is reported, not each object.
  EXPECT_EQ(Physics::OverlapPoint({0, 1.05f}), (std::vector<Collider*>{want[3], want[4]}));
  EXPECT_TRUE(Physics::OverlapPoint({0, 1.15f}).empty());
}

struct RayCase {
  const char* what;
  LayerMask mask;
  bool triggers;
  float distance;
  const char* expect;  // name of the object hit, or "" for none
};

// PhysicsTest is already a testing::Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class RaycastTest : public PhysicsTest, public testing::WithParamInterface<RayCase> {};

TEST_P(RaycastTest, ARayStopsAtTheFirstColliderItMaySee) {
  SceneObject* veil = StaticBox("veil", {1, 0}, {0.2f, 2});  // a trigger on its own layer
  veil->SetLayer(Layer("NoRaycast"));
  veil->GetComponent<Collider>()->isTrigger = true;
  SceneObject* rock = StaticBox("rock", {2, 0}, {0.5f, 2});
  rock->SetLayer(Layer("Static"));
  StaticBox("wall", {4, 0}, {0.5f, 2});
  // No frame runs in this test, so the sync is what brings the new shapes up to date for the
  // query.
  Physics::SyncTransforms();
  const RayCase& c = GetParam();
  // The direction is deliberately not of unit length. Distances must still come out in world
  // units: the veil is hit at 0.9, not at 0.45.
  RaycastHit hit = Physics::Raycast({0, 0}, {2, 0}, c.distance, c.mask, {}, c.triggers);
  // Made into a string so that the text is compared, not the pointers.
  if (std::string(c.expect).empty()) {
    EXPECT_FALSE(hit);
    return;
  }
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit.collider->gameObject().name(), c.expect);
  // The ray starts at x = 0 and runs along x, so the left face's x is also the distance: 0.9 for
  // the veil, 1.75 for the rock, 3.75 for the wall.
  float face = hit.collider->bounds().min.x;
  EXPECT_NEAR(hit.point.x, face, 1e-4f);
  EXPECT_NEAR(hit.distance, face, 1e-4f);
  EXPECT_NEAR(hit.normal.x, -1.0f, 1e-4f);
  // A fraction of an endless ray means nothing. The wall case has a length of 10, which gives 3.75
  // / 10 = 0.375.
  if (std::isfinite(c.distance)) {
    EXPECT_NEAR(hit.fraction, face / c.distance, 1e-4f);
  }
}

// Bit 3 is NoRaycast, the veil's layer, and bit 0 is Default, which only the wall is on. A ray of
// length 3 ends before the wall's face at 3.75.
INSTANTIATE_TEST_SUITE_P(
    Cases, RaycastTest,
    testing::Values(RayCase{"everything", LayerMask::Everything(), true, kInfiniteDistance, "veil"},
                    RayCase{"no_triggers", LayerMask::Everything(), false, kInfiniteDistance, "rock"},
                    RayCase{"masked_out_layer", ~LayerMask(1u << 3), true, kInfiniteDistance, "rock"},
                    RayCase{"only_default", LayerMask(1u << 0), true, 10, "wall"},
                    RayCase{"too_short", LayerMask(1u << 0), true, 3, ""},
                    RayCase{"nothing", LayerMask::Nothing(), true, 10, ""}),
    [](const testing::TestParamInfo<RayCase>& info) { return std::string(info.param.what); });

TEST_F(PhysicsTest, RaysStartingInsideAndRaysThatIgnoreTheCaster) {
  SceneObject* caster = Ball("caster", {0, 0}, 0.5f);
  SceneObject* target = StaticBox("target", {3, 0}, {1, 1});
  Frames(1);
  RaycastHit inside = Physics::Raycast({0, 0}, {1, 0}, 10);
  EXPECT_EQ(inside.collider, caster->GetComponent<Collider>());
  EXPECT_EQ(inside.distance, 0.0f);
  // There is no surface to take a normal from when starting inside, so the normal points back
  // against the ray.
  EXPECT_NEAR(inside.normal.x, -1.0f, 1e-6f);
  // The caster is dynamic and may have moved during the frame, so its position is read again.
  Vec2 from = Pos(caster);
  RaycastHit byBody = Physics::Raycast(from, {1, 0}, 10, LayerMask::Everything(), Body(caster));
  RaycastHit byCollider = Physics::Raycast(from, {1, 0}, 10, LayerMask::Everything(), caster->GetComponent<Collider>());
  EXPECT_EQ(byBody.collider, target->GetComponent<Collider>());
  EXPECT_EQ(byCollider.collider, target->GetComponent<Collider>());
  // The target was built without a RigidBody, so the hit has a collider but no body.
  EXPECT_EQ(byBody.rigidbody, nullptr);
  // Nothing is ignored here, so the caster itself is the first hit.
  auto all = Physics::RaycastAll(from, {1, 0}, 10);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].collider, caster->GetComponent<Collider>());
  EXPECT_EQ(all[1].collider, target->GetComponent<Collider>());
  EXPECT_FALSE(Physics::Raycast(from, {0, 0}, 10));  // no direction, no ray
}

TEST_F(PhysicsTest, ACircleCastStopsWhereTheCircleFirstTouches) {
  StaticBox("floor", {0, -2}, {6, 1});  // top at -1.5
  SceneObject* post = Ball("post", {2, 0}, 0.5f, false);
  Physics::SyncTransforms();
  // At x = 0.5 the circle reaches only to 0.61, clear of the post that begins at 1.5.
  RaycastHit down = Physics::CircleCast({0.5f, 3}, 0.11f, {0, -1});
  ASSERT_TRUE(down);
  EXPECT_NEAR(down.point.y, -1.5f, 1e-4f);
  EXPECT_NEAR(down.point.x, 0.5f, 1e-4f);
  // The distance is how far the centre travels, not how far away the touched point is: 4.39, one
  // radius short of the 4.5 down to the floor.
  EXPECT_NEAR(down.distance, 3 + 1.5f - 0.11f, 1e-4f);
  EXPECT_NEAR(down.normal.y, 1.0f, 1e-4f);
  // The circle touches when the centres are 0.5 + 0.25 = 0.75 apart. That is about 0.687 along x,
  // so the centre stops after about 1.313.
  RaycastHit side = Physics::CircleCast({0, 0.3f}, 0.25f, {1, 0}, 5);
  ASSERT_TRUE(side);
  EXPECT_EQ(side.collider, post->GetComponent<Collider>());
  // Centre distance at touch: 0.75 from the post's centre, at height 0.3.
  EXPECT_NEAR(side.distance, 2 - std::sqrt(0.75f * 0.75f - 0.3f * 0.3f), 1e-4f);
  // Starting against the floor's edge, the cast hits it at once.
  RaycastHit start = Physics::CircleCast({0, -1.45f}, 0.1f, {1, 0}, 5);
  // The circle reaches down to -1.55, which is 0.05 below the floor's top, so it overlaps before
  // moving.
  EXPECT_EQ(start.distance, 0.0f);
  EXPECT_FALSE(Physics::CircleCast({0, 3}, 0.1f, {0, 1}, 5));
}

TEST_F(PhysicsTest, QueriesSeeMovedObjectsAfterTheStepOrASync) {
  SceneObject* box = StaticBox("box", {0, 0}, {1, 1});
  Frames(1);
  box->transform().SetPosition({5, 0, 0});
  EXPECT_EQ(Physics::OverlapPoint({0, 0}).size(), 1u);  // still where the last step left it
  // No step runs in between, so the sync alone has to carry the new position over.
  Physics::SyncTransforms();
  EXPECT_TRUE(Physics::OverlapPoint({0, 0}).empty());
  EXPECT_EQ(Physics::OverlapPoint({5, 0}).size(), 1u);
}

TEST_F(PhysicsTest, LayerMaskHelpersUseTheProjectsLayers) {
  EXPECT_EQ(LayerMask::GetMask({"Monster", "Static"}).value, (1u << 1) | (1u << 2));
  // An unknown name adds no bit to a mask, while NameToLayer reports it as -1. Check for that
  // before shifting by the result.
  EXPECT_EQ(LayerMask::GetMask({"Nope"}).value, 0u);
  EXPECT_EQ(LayerMask::NameToLayer("NoRaycast"), 3);
  EXPECT_EQ(LayerMask::NameToLayer("Nope"), -1);
  EXPECT_EQ(LayerMask::LayerToName(2), "Static");
  EXPECT_EQ((~LayerMask::GetMask({"Monster"})).Contains(1), false);
  // Bit 31 has no named layer in this project, but Everything still includes it.
  EXPECT_TRUE(LayerMask::Everything().Contains(31));
  // Layers 1 and 3 are the Monster and NoRaycast pair listed under collisionIgnore in the
  // fixture's project.
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(1, 3));
  EXPECT_FALSE(Physics::GetIgnoreLayerCollision(1, 2));
}

}  // namespace
}  // namespace physics_test
