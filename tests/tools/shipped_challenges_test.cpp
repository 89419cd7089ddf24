// The hidden challenges of the shipped levels can be met: each stored challenge play wins its
// level and stores the challenge's achievement key, and the level's plain solution (the obvious
// way through) is judged by the same rule, so a challenge that every win meets shows here too.
#include <filesystem>
#include <set>

#include <gtest/gtest.h>

#include "tools/level/level_run.h"
#include "tools/level/level_solution.h"

namespace fs = std::filesystem;
using namespace tools::level;

namespace {

std::vector<std::string> ChallengePlays() {
  std::set<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(fs::path(TC_SOURCE_DIR) / "content/solutions/challenges", ec))
    if (e.path().extension() == ".json") names.insert(e.path().stem().string());
  return {names.begin(), names.end()};
}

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

INSTANTIATE_TEST_SUITE_P(Room1, ShippedChallenge, ::testing::ValuesIn(ChallengePlays()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string name = "level_" + info.param;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

TEST(ShippedChallenge, TheGlassFloorOf1_4IsNotKeptByThePlainSolution) {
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
