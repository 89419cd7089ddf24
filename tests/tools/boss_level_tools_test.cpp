// The level tools on boss levels: `level check` reads each boss body's clips against the
// sequence names and frame numbers its fields give, the shipped boss level is clean, and its
// stored timed shots win it again.
#include <filesystem>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/engine_fixture.h"
#include "tools/level/boss_autoplay.h"
#include "tools/level/level_check.h"
#include "tools/level/level_run.h"
#include "tools/level/level_solution.h"

namespace fs = std::filesystem;
using namespace tools::level;

namespace {

SessionOptions Session() {
  SessionOptions o;
  o.content = TC_CONTENT_DIR;
  o.stderrLevel = eng::LogLevel::Error;
  return o;
}

bool Has(const std::vector<std::string>& list, const std::string& text) {
  for (const auto& s : list)
    if (s.find(text) != std::string::npos) return true;
  return false;
}

// A boss level whose one body takes `body` as its own fields.
std::string BossScene(const std::string& name, const nlohmann::json& body) {
  nlohmann::json boss = {{"template", "boss/bossGhoul"}, {"name", "bossGhoul (1)"}, {"position", {2, -2}}};
  if (!body.empty()) boss["components"] = {body};
  nlohmann::json scene = {
      {"scene", name},
      {"objects",
       {{{"name", "Main Camera"}, {"tag", "MainCamera"}, {"components", {{{"type", "Camera"}}}}},
        {{"template", "level/levelController"}, {"components", {{{"type", "LevelController"}, {"bossLevel", true}}}}},
        {{"template", "level/cannon"}, {"position", {-6, -3}}},
        {{"name", "Boss"},
         {"components", {{{"type", "BossLevelController"}, {"bossCloudTemplate", {{"template", "boss/bossCloud"}}}}}},
         {"children", {boss}}}}}};
  return scene.dump();
}

TEST(BossLevelCheck, ClipsTooShortForTheFramesTheFieldsNameFailTheLevel) {
  testing_support::TempDir dir;
  struct Case {
    const char* name;
    nlohmann::json body;
    const char* error;  // expected among the errors, or null for a clean check
  } cases[] = {
      {"asShipped", nlohmann::json::object(), nullptr},
      // "wink" has 24 frames: too short for a hit that vanishes at frame 30, fine at frame 20.
      {"shortHit", {{"type", "BossController"}, {"hitAnimation", "wink"}}, "hitAnimation \"wink\" has 24 frames, fewer than 30"},
      {"hitFrameMoved", {{"type", "BossController"}, {"hitAnimation", "wink"}, {"frameToJumpIntoCloudAfterDamage", 20}}, nullptr},
      {"shortRecovery", {{"type", "BossController"}, {"frameToStopRecover", 300}}, "fewer than 300"},
      {"missingDeath", {{"type", "BossController"}, {"deadAnimation", "explode"}}, "deadAnimation \"explode\" is not a sequence"},
      {"missingIdle", {{"type", "BossController"}, {"idleAnimations", {"idle", "dance"}}}, "idle animation 1 \"dance\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto file = dir.Write(std::string(c.name) + ".json", BossScene(c.name, c.body));
    CheckReport r = CheckLevel(Session(), LevelRef::File(file), 1);
    if (c.error) EXPECT_TRUE(Has(r.errors, c.error)) << r.ToText();
    else EXPECT_TRUE(r.ok()) << r.ToText();
    EXPECT_FALSE(Has(r.errors, "no monsters")) << "a boss level is won by its boss";
  }
}

TEST(BossLevelCheck, AShortDeathFailsTheLevel) {
  testing_support::TempDir dir;
  // The cloud's clip "onlyOneAnimation" has far more frames than seven; "parts" has one.
  auto file = dir.Write("shortDeath.json", BossScene("shortDeath", {{"type", "BossController"}, {"deadAnimation", "first"}}));
  CheckReport r = CheckLevel(Session(), LevelRef::File(file), 1);
  EXPECT_TRUE(Has(r.errors, "deadAnimation \"first\" has 1 frames, fewer than 7")) << r.ToText();
}

TEST(BossLevelCheck, TheShippedBossLevelIsCleanAndItsTimedShotsWinIt) {
  CheckReport r = CheckLevel(Session(), LevelRef::Named("1-20"));
  EXPECT_TRUE(r.ok()) << r.ToText();
  EXPECT_TRUE(r.warnings.empty()) << r.ToText();
  EXPECT_EQ(r.counts["bossBodies"], 2);
  EXPECT_EQ(r.counts["meteorShowers"], 1);
  std::string why;
  auto solution = LoadSolution(TC_CONTENT_DIR, "1-20", &why);
  ASSERT_TRUE(solution) << why;
  for (const Shot& s : solution->outcome.shots) EXPECT_GE(s.t, 0) << "boss shots are timed";
  Outcome o = RunLevel(Session(), LevelRef::Named("1-20"), solution->outcome.shots, RunLimits{});
  EXPECT_TRUE(o.won);
  EXPECT_EQ(o.bombs, solution->outcome.bombs);
}

TEST(BossAutoplay, TheLobMeetsItsGoal) {
  // With no barrel the release point is the launch velocity over k past the pivot.
  eng::Vec2 t = LobTarget({0, 0}, 0, 5, {5, 0}, 1.0);
  EXPECT_NEAR(t.x, 1.0, 1e-3);
  EXPECT_NEAR(t.y, 9.81 / 2 / 5, 1e-3);
}

}  // namespace
