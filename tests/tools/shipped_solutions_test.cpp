// Every shipped solution, replayed exactly: its level is still won, within the level's two-skull
// threshold, with the bombs and seconds stored. A change to the physics, a template or a level
// that breaks a level's solution fails here. The hidden challenges of the shipped levels can be
// met: each stored challenge play wins its level and meets the challenge as the win panel
// judges it. No careless first shot leaves a shipped level unwinnable.
#include <filesystem>
#include <set>

#include <gtest/gtest.h>

#include "tools/level/level_quality.h"
#include "tools/level/level_run.h"
#include "tools/level/level_solution.h"
#include "support/level_test_name.h"

namespace fs = std::filesystem;
using namespace tools::level;

namespace {

bool TapLevelName(const std::string& scene) { return !scene.empty() && scene[0] == 'E'; }

// The scenes that have a play stored in this folder of the sources: the cannon levels, or the
// tap levels.
std::vector<std::string> ScenesWithPlaysIn(const char* folder, bool tapLevels = false) {
  std::set<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(fs::path(TC_SOURCE_DIR) / folder, ec))
    if (e.path().extension() == ".json" && TapLevelName(e.path().stem().string()) == tapLevels)
      names.insert(e.path().stem().string());
  return {names.begin(), names.end()};
}

using testing_support::LevelTestName;

class ShippedSolution : public ::testing::TestWithParam<std::string> {};

TEST_P(ShippedSolution, WinsTheLevelWithinItsThresholds) {
  const std::string scene = GetParam();
  std::string error;
  auto solution = LoadSolution(TC_CONTENT_DIR, scene, &error);
  ASSERT_TRUE(solution) << error;
  ASSERT_EQ(solution->scene, scene);
  SessionOptions session;
  session.content = TC_CONTENT_DIR;
  session.seed = solution->seed;
  Outcome o = RunLevel(session, LevelRef::Named(scene), solution->outcome.shots, RunLimits{});
  ASSERT_TRUE(o.error.empty()) << o.error;
  ASSERT_TRUE(o.won) << scene << " is no longer won by its solution: " << o.ToJson().dump();
  EXPECT_LE(o.bombs, o.bombs2Sculls) << "more bombs than the level's two skulls allow";
  EXPECT_EQ(o.bombs, solution->outcome.bombs);
  EXPECT_EQ(o.seconds, solution->outcome.seconds);
  EXPECT_EQ(o.bombs, o.bombsMedal) << "the medal is set at the autoplayer's best";
}

// The quick form of the soft-lock test: a careless first shot never leaves a shipped level
// unwinnable (`level check` runs the full form).
TEST_P(ShippedSolution, NoCarelessFirstShotLeavesItUnwinnable) {
  const std::string scene = GetParam();
  SessionOptions session;
  session.content = TC_CONTENT_DIR;
  session.stderrLevel = eng::LogLevel::Error;
  QualityOptions quick = QualityOptions::Quick();
  quick.jobs = 2;
  QualityReport r = MeasureQuality(session, LevelRef::Named(scene), quick);
  ASSERT_TRUE(r.error.empty()) << r.error;
  ASSERT_TRUE(r.softLocks);
  EXPECT_TRUE(r.softLocks->trapping.empty())
      << scene << " cannot be won after the first shots " << ShotsToJson(r.softLocks->trapping).dump();
}

INSTANTIATE_TEST_SUITE_P(Room1, ShippedSolution, ::testing::ValuesIn(ScenesWithPlaysIn("content/solutions")), LevelTestName);

// The eliminator levels: each stored tap play wins its level again, tap for tap, collecting every
// bomb on offer (the medal), as stored.
class ShippedTapSolution : public ::testing::TestWithParam<std::string> {};

TEST_P(ShippedTapSolution, WinsTheLevelCollectingEveryBonus) {
  const std::string scene = GetParam();
  std::string error;
  auto solution = LoadSolution(TC_CONTENT_DIR, scene, &error);
  ASSERT_TRUE(solution) << error;
  ASSERT_TRUE(solution->outcome.tapLevel) << "a tap level's solution is a tap play";
  SessionOptions session;
  session.content = TC_CONTENT_DIR;
  session.seed = solution->seed;
  Outcome o = RunLevel(session, LevelRef::Named(scene), solution->outcome.shots, RunLimits{});
  ASSERT_TRUE(o.error.empty()) << o.error;
  ASSERT_TRUE(o.won) << scene << " is no longer won by its solution: " << o.ToJson().dump();
  EXPECT_TRUE(o.tapLevel);
  EXPECT_EQ(o.collected, solution->outcome.collected);
  EXPECT_EQ(o.seconds, solution->outcome.seconds);
  EXPECT_EQ(o.collected, o.bombs1Sculls + o.bombs2Sculls + o.bombs3Sculls + o.bombsMedal)
      << "the stored play earns the medal";
}

INSTANTIATE_TEST_SUITE_P(Eliminator, ShippedTapSolution,
                         ::testing::ValuesIn(ScenesWithPlaysIn("content/solutions", true)), LevelTestName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ShippedTapSolution);

class ShippedChallenge : public ::testing::TestWithParam<std::string> {};

TEST_P(ShippedChallenge, ItsStoredPlayMeetsIt) {
  const std::string scene = GetParam();
  std::string error;
  auto play = ReadSolutionFile(fs::path(TC_SOURCE_DIR) / "content/solutions/challenges" / (scene + ".json"), &error);
  ASSERT_TRUE(play) << error;
  SessionOptions session;
  session.content = TC_CONTENT_DIR;
  session.seed = play->seed;
  Outcome o = RunLevel(session, LevelRef::Named(scene), play->outcome.shots, RunLimits{});
  ASSERT_TRUE(o.error.empty()) << o.error;
  ASSERT_TRUE(o.won) << o.ToJson().dump();
  EXPECT_TRUE(o.hasChallenge) << scene << " has no hidden challenge set on its level controller";
  EXPECT_TRUE(o.challengeMet) << o.ToJson().dump();
}

INSTANTIATE_TEST_SUITE_P(Room1, ShippedChallenge, ::testing::ValuesIn(ScenesWithPlaysIn("content/solutions/challenges")),
                         LevelTestName);

TEST(ShippedChallenges, TheGlassFloorOf1_4IsNotKeptByThePlainSolution) {
  std::string error;
  auto solution = LoadSolution(TC_CONTENT_DIR, "1-4", &error);
  ASSERT_TRUE(solution) << error;
  SessionOptions session;
  session.content = TC_CONTENT_DIR;
  Outcome o = RunLevel(session, LevelRef::Named("1-4"), solution->outcome.shots, RunLimits{});
  ASSERT_TRUE(o.won);
  EXPECT_TRUE(o.hasChallenge);
  EXPECT_FALSE(o.challengeMet) << "the one-bomb way drops the critter through the glass";
}

}  // namespace
