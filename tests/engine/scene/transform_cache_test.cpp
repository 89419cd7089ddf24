// World placements are cached and made again only after a change at or above a transform; these
// tests read them between and after changes in every order and compare them with the placement
// composed by hand.
#include <cmath>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "engine/scene/scene_object.h"
#include "support/engine_fixture.h"

namespace {

using namespace eng;

class TransformCache : public testing_support::EngineTest {};

// The world point of (0, 0) under a chain given as (position, degrees) from the root down.
Vec2 Composed(std::initializer_list<std::pair<Vec2, float>> chain) {
  Affine2 m = Affine2::TRS({0, 0}, 0, {1, 1});
  for (const auto& [p, deg] : chain) m = m * Affine2::TRS(p, deg, {1, 1});
  return m.Apply({0, 0});
}

void ExpectAt(const Transform& t, Vec2 want) {
  Vec3 got = t.position();
  EXPECT_NEAR(got.x, want.x, 1e-4f);
  EXPECT_NEAR(got.y, want.y, 1e-4f);
}

TEST_F(TransformCache, ChildrenFollowEveryMoveAboveThemWhenEverTheyAreRead) {
  struct Case {
    const char* what;
    std::function<void(Transform& root, Transform& mid, Transform& leaf)> act;
    Vec2 want;
  };
  const Case cases[] = {
      {"root moved twice before the leaf is read",
       [](Transform& root, Transform&, Transform&) {
         root.SetLocalPosition({5, 0, 0});
         root.SetLocalRotation(90);
       },
       Composed({{{5, 0}, 90}, {{1, 0}, 0}, {{0, 1}, 0}})},
      {"leaf read between two moves of the root",
       [](Transform& root, Transform&, Transform& leaf) {
         root.SetLocalPosition({5, 0, 0});
         (void)leaf.position();
         root.SetLocalRotation(90);
         root.SetLocalPosition({-2, 3, 0});
       },
       Composed({{{-2, 3}, 90}, {{1, 0}, 0}, {{0, 1}, 0}})},
      {"middle read, then the root moved, then the middle moved",
       [](Transform& root, Transform& mid, Transform&) {
         (void)mid.position();
         root.SetLocalRotation(180);
         mid.SetLocalPosition({2, 0, 0});
       },
       Composed({{{0, 0}, 180}, {{2, 0}, 0}, {{0, 1}, 0}})},
      {"leaf moved under a new parent that has moved and not been read",
       [](Transform& root, Transform& mid, Transform& leaf) {
         root.SetLocalPosition({0, 4, 0});
         leaf.SetParent(&root, false);
         mid.SetLocalPosition({9, 9, 0});
       },
       Composed({{{0, 4}, 0}, {{0, 1}, 0}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SceneObject* root = SceneObject::Create("root");
    SceneObject* mid = SceneObject::Create("mid", root);
    SceneObject* leaf = SceneObject::Create("leaf", mid);
    mid->transform().SetLocalPosition({1, 0, 0});
    leaf->transform().SetLocalPosition({0, 1, 0});
    ExpectAt(leaf->transform(), {1, 1});  // everything clean before the changes
    c.act(root->transform(), mid->transform(), leaf->transform());
    ExpectAt(leaf->transform(), c.want);
    DestroyImmediate(root);
    if (!engine().world().objects().empty()) DestroyImmediate(engine().world().objects().front().get());
  }
}

}  // namespace
