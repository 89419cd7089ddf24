/*
 * Checks 2D transforms against points worked out by hand, and the random generator by drawing many
 * values and replaying a seed.
 */
#include <gtest/gtest.h>

#include "engine/base/math.h"
#include "engine/base/rng.h"

namespace {

using namespace eng;

TEST(Affine2, ComposesInvertsAndApplies) {
  Affine2 parent = Affine2::TRS({2, 1}, 90, {2, 2});
  Affine2 child = Affine2::TRS({1, 0}, 0, {1, 0.5f});
  // The child takes the origin to (1, 0); the parent scales that to (2, 0), turns it to (0, 2) and
  // moves it to (2, 3).
  Vec2 p = (parent * child).Apply({0, 0});
  EXPECT_NEAR(p.x, 2, 1e-5);
  EXPECT_NEAR(p.y, 3, 1e-5);
  Affine2 m = parent * child;
  Vec2 q = m.Inverse().Apply(m.Apply({0.3f, -4}));
  EXPECT_NEAR(q.x, 0.3f, 1e-5);
  EXPECT_NEAR(q.y, -4, 1e-5);
  EXPECT_NEAR(parent.RotationDegrees(), 90, 1e-4);
  // A zero scale flattens x and cannot be undone; the inverse then falls back to identity.
  EXPECT_EQ(Affine2::Scale({0, 1}).Inverse(), Affine2::Identity());
}

TEST(Rng, RangesHoldTheirBoundsAndSeedsRepeat) {
  Rng a(42), b(42);
  bool sawLow = false, sawHigh = false;
  for (int i = 0; i < 20000; ++i) {
    float f = a.Range(-1, 1);
    ASSERT_GE(f, -1);
    ASSERT_LE(f, 1);
    int inc = a.RangeInt(0, 3, Upper::Inclusive);
    int exc = a.RangeInt(0, 3, Upper::Exclusive);
    ASSERT_TRUE(inc >= 0 && inc <= 3);
    ASSERT_TRUE(exc >= 0 && exc <= 2);
    sawLow |= inc == 0;
    sawHigh |= inc == 3;
  }
  EXPECT_TRUE(sawLow && sawHigh);
  EXPECT_EQ(Rng(5).RangeInt(4, 4, Upper::Exclusive), 4);  // an empty range gives its start
  // b has drawn nothing so far, so it and the new c both start at the first value of seed 42.
  Rng c(42);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(b.NextU64(), c.NextU64());
}

}  // namespace
