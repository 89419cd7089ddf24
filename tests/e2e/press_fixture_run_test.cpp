// The press fixture played by the real game binary: a stone drops on a button, the button fires
// the press, the press comes down on the monster. The run's report hears the press and sees the
// level won.
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/engine_fixture.h"

namespace {

TEST(PressFixtureRun, TheReportHearsThePressAndTheMonsterIsDead) {
  testing_support::TempDir dir;
  auto d = dir.path();
  std::string cmd = std::string(TC_BIN_DIR) + "/tumbo-critters --headless --audio null --data-dir " + (d / "data").string() +
                    " --scene-file " + TC_SOURCE_DIR + "/tests/e2e/fixtures/pressFixture.json --seconds 3 --report " +
                    (d / "r.json").string() + " >/dev/null 2>&1";
  int status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  std::ifstream in(d / "r.json");
  nlohmann::json r = nlohmann::json::parse(in);
  int punches = 0, downs = 0, clicks = 0;
  for (const auto& rec : r["audio"]["records"]) {
    if (rec["kind"] != "play") continue;
    if (rec["clip"] == "sounds/pressPunch") ++punches;
    if (rec["clip"] == "sounds/pressDown") ++downs;
    if (rec["clip"] == "sounds/buttonClick") ++clicks;
  }
  EXPECT_EQ(clicks, 1) << "the stone pressed the button once";
  EXPECT_EQ(downs, 1);
  EXPECT_EQ(punches, 1) << "one strike, one punch";
  EXPECT_EQ(r["level"]["totalMonstersOnTheLevel"], 1);
  EXPECT_EQ(r["level"]["_totalMonsters"], 0) << "the monster is dead";
  EXPECT_EQ(r["level"]["_levelPassed"], true);
  EXPECT_EQ(r["level"]["_shotedBombs"], 0);
}

}  // namespace
