// Acceptance: the game binary, headless, started on an eliminator level with its stored solution's
// taps, wins it with every bonus: the result is kept under that level's own key, the next level
// opens, and the collected bombs are added to the running total.
#include "e2e/level_acceptance_support.h"

namespace {

nlohmann::json TapsOfSolution(const std::string& scene) {
  std::ifstream in(std::string(TC_SOURCE_DIR) + "/content/solutions/" + scene + ".json");
  auto doc = nlohmann::json::parse(in);
  nlohmann::json script = nlohmann::json::array();
  for (const auto& shot : doc["shots"]) script.push_back({{"t", shot["t"]}, {"type", "tap"}, {"world", shot["tap"]}});
  return script;
}

TEST(EliminatorAcceptance, TheStoredTapsWinE1WithTheMedal) {
  testing_support::TempDir dir;
  nlohmann::json r = level_acceptance::PlayLevel(dir, "E1", TapsOfSolution("E1"));
  ASSERT_TRUE(r.is_object());
  EXPECT_EQ(r["gameState"], "WINNING");
  EXPECT_EQ(r["store"].value("e1", 0), 5) << "every bonus collected: the medal";
  EXPECT_EQ(r["store"].value("e2", 0), 1) << "the next level is open";
  EXPECT_EQ(r["store"].value("COLLECTED_ELIMINATOR_BOMBS_KEY", 0), 1);
}

TEST(EliminatorAcceptance, ARunStartedOnE3IsScoredAsE3) {
  testing_support::TempDir dir;
  nlohmann::json r = level_acceptance::PlayLevel(dir, "E3", TapsOfSolution("E3"));
  ASSERT_TRUE(r.is_object());
  EXPECT_EQ(r["gameState"], "WINNING");
  EXPECT_EQ(r["store"].value("currentLevelEliminatorKey", 0), 3);
  EXPECT_EQ(r["store"].value("e3", 0), 5);
  EXPECT_EQ(r["store"].value("e0", 0), 0) << "nothing is kept under a level that does not exist";
  EXPECT_EQ(r["store"].value("e4", 0), 1);
}

}  // namespace
