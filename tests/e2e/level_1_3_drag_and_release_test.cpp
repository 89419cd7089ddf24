// Acceptance: the game binary, headless, started on level 1-3 with a scripted drag and release
// toward the boulder on the ledge, wins the level: the run ends winning, 1-3 is stored as passed
// with the medal (one bomb) and 1-4 is open.
#include "e2e/level_acceptance_support.h"

namespace {

TEST(LevelAcceptance, ADragAndReleaseWinsLevel1_3) {
  testing_support::TempDir dir;
  auto [x, y] = level_acceptance::SolutionTarget("1-3");
  // Pressed near the cannon, dragged out to the target and let go, once the level has settled.
  nlohmann::json script = nlohmann::json::array(
      {{{"t", 3.0}, {"type", "drag"}, {"from", {-5.2, -2.4}}, {"to", {x, y}}, {"duration", 0.3}}});
  nlohmann::json r = level_acceptance::PlayLevel(dir, "1-3", script);
  ASSERT_TRUE(r.is_object());
  EXPECT_EQ(r["gameState"], "WINNING");
  EXPECT_EQ(r["level"]["_shotedBombs"], 1);
  EXPECT_EQ(r["level"]["_levelPassed"], true);
  EXPECT_EQ(r["store"].value("c1-3", 0), 5) << "passed with three skulls and the medal";
  EXPECT_EQ(r["store"].value("c1-4", 0), 1) << "the next level is open";
  EXPECT_EQ(r["store"].value("c1-2", 0), 0) << "no other level is touched";
}

TEST(LevelAcceptance, AReleaseThatMissesLeavesLevel1_3Unwon) {
  testing_support::TempDir dir;
  // Straight up: the bomb comes down by the cannon.
  nlohmann::json script = nlohmann::json::array(
      {{{"t", 3.0}, {"type", "drag"}, {"from", {-6.3, -1.6}}, {"to", {-6.45, 1.2}}, {"duration", 0.3}}});
  nlohmann::json r = level_acceptance::PlayLevel(dir, "1-3", script);
  ASSERT_TRUE(r.is_object());
  EXPECT_EQ(r["gameState"], "LEVEL");
  EXPECT_EQ(r["level"]["_shotedBombs"], 1);
  EXPECT_EQ(r["store"].value("c1-3", 0), 0);
  EXPECT_EQ(r["store"].value("c1-4", 0), 0);
}

}  // namespace
