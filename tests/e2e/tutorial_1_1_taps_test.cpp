// Acceptance: the tutorial level 1-1 headless, won with the tap its hand asks for. The cannon of a
// tutorial takes no drag of its own: only the hand's spot fires it.
#include "e2e/level_acceptance_support.h"

namespace {

TEST(TutorialAcceptance, TheTapItsHandAsksForWinsLevel1_1) {
  testing_support::TempDir dir;
  auto [x, y] = level_acceptance::SolutionTarget("1-1");
  nlohmann::json script = nlohmann::json::array({{{"t", 3.0}, {"type", "tap"}, {"world", {x, y}}}});
  nlohmann::json r = level_acceptance::PlayLevel(dir, "1-1", script);
  ASSERT_TRUE(r.is_object());
  EXPECT_EQ(r["gameState"], "WINNING");
  EXPECT_EQ(r["level"]["_shotedBombs"], 1);
  EXPECT_EQ(r["store"].value("c1-1", 0), 5);
  EXPECT_EQ(r["store"].value("c1-2", 0), 1);
}

TEST(TutorialAcceptance, ADragElsewhereFiresNothingInATutorial) {
  testing_support::TempDir dir;
  // Pressed far from the hand's spot: the tutorial's cannon ignores it, however it is released.
  nlohmann::json script = nlohmann::json::array(
      {{{"t", 3.0}, {"type", "drag"}, {"from", {-2.0, 1.5}}, {"to", {-4.9, -1.4}}, {"duration", 0.3}}});
  nlohmann::json r = level_acceptance::PlayLevel(dir, "1-1", script);
  ASSERT_TRUE(r.is_object());
  EXPECT_EQ(r["gameState"], "LEVEL");
  EXPECT_EQ(r["level"]["_shotedBombs"], 0);
  EXPECT_EQ(r["store"].value("c1-2", 0), 0);
}

}  // namespace
