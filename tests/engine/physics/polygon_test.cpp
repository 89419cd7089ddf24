// Outlines split into the convex pieces of at most eight corners the physics takes.
#include <cmath>

#include <gtest/gtest.h>

#include "engine/physics/polygon_decomposition.h"

namespace {

using eng::Vec2;
namespace polygon = eng::polygon;

// SignedArea2 gives twice the area, hence the half. The sign is kept, so a clockwise piece would
// lower the sum instead of adding to it.
float Area(const std::vector<std::vector<Vec2>>& pieces) {
  float a = 0;
  for (const auto& p : pieces) a += polygon::SignedArea2(p) * 0.5f;
  return a;
}

// Corners run counter-clockwise from (r, 0). The last one stops short of a full turn, so the first
// is not repeated.
std::vector<Vec2> Circle(int n, float r) {
  std::vector<Vec2> pts;
  for (int i = 0; i < n; ++i) {
    float t = 2 * eng::kPi * static_cast<float>(i) / static_cast<float>(n);
    pts.push_back({r * std::cos(t), r * std::sin(t)});
  }
  return pts;
}

// The what text becomes part of the test's name, so it may hold only letters, digits and
// underscores.
struct OutlineCase {
  const char* what;
  std::vector<Vec2> outline;
  float area;
};

class DecomposeTest : public testing::TestWithParam<OutlineCase> {};

TEST_P(DecomposeTest, PiecesAreConvexSmallAndCoverTheOutline) {
  const auto& c = GetParam();
  auto pieces = polygon::Decompose(c.outline, 8);
  ASSERT_FALSE(pieces.empty());
  for (const auto& p : pieces) {
    EXPECT_GE(p.size(), 3u);
    EXPECT_LE(p.size(), 8u);
    EXPECT_TRUE(polygon::IsConvex(p));
    EXPECT_GT(polygon::SignedArea2(p), 0);  // counter-clockwise
  }
  // Overlapping pieces would push the sum too high and gaps too low. The tolerance grows with the
  // outline: 8e-4 for the comb's area of 8.
  EXPECT_NEAR(Area(pieces), c.area, c.area * 1e-4f);
}

// Twelve triangles from the centre, each half the sine of 30 degrees: 12 * 0.5 * 0.5 = 3.
const float kTwelveGon = 12 * 0.5f * std::sin(2 * eng::kPi / 12);

INSTANTIATE_TEST_SUITE_P(
    Outlines, DecomposeTest,
    testing::Values(
        OutlineCase{"square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 1},
        OutlineCase{"clockwise_L", {{0, 0}, {0, 2}, {1, 2}, {1, 1}, {2, 1}, {2, 0}}, 3},
        OutlineCase{"twelve_corners", Circle(12, 1), kTwelveGon},
        OutlineCase{"comb", {{0, 0}, {5, 0}, {5, 2}, {4, 2}, {4, 1}, {3, 1}, {3, 2}, {2, 2}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, 8},
        OutlineCase{"repeated_and_collinear_points", {{0, 0}, {0.5f, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0.5f}}, 1}),
    [](const testing::TestParamInfo<OutlineCase>& info) { return std::string(info.param.what); });

TEST(Decompose, DegenerateOutlinesGiveNothing) {
  EXPECT_TRUE(polygon::Decompose({{0, 0}, {1, 0}}, 8).empty());
  EXPECT_TRUE(polygon::Decompose({{0, 0}, {1, 0}, {2, 0}}, 8).empty());
  // A proper triangle, but its area is only 5e-7, so it counts as degenerate too.
  EXPECT_TRUE(polygon::Decompose({{0, 0}, {0.001f, 0}, {0, 0.001f}}, 8).empty());
  EXPECT_TRUE(polygon::ConvexHull({{1, 1}, {1, 1}, {1, 1}}).empty());
}

TEST(Decompose, ACrossingOutlineFallsBackToItsHull) {
  bool fellBack = false;
  // The edge from the top right corner down to (2, -1) cuts through the bottom edge.
  auto pieces = polygon::Decompose({{0, 0}, {4, 0}, {4, 4}, {2, -1}, {0, 4}}, 8, &fellBack);
  EXPECT_TRUE(fellBack);
  // The hull is the 4 by 4 square plus the triangle below it down to (2, -1): 16 + 4 * 1 / 2 = 18.
  EXPECT_NEAR(Area(pieces), 18.0f, 1e-4f);
}

}  // namespace
