#pragma once
// The real game binary played headless on a level with a script of input, for the acceptance
// runs: where a level's stored solution aims, the run itself and its report.
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/engine_fixture.h"

namespace level_acceptance {

// The first shot of a shipped solution: its world target.
inline std::pair<double, double> SolutionTarget(const std::string& scene) {
  std::ifstream in(std::string(TC_SOURCE_DIR) + "/content/solutions/" + scene + ".json");
  auto doc = nlohmann::json::parse(in);
  const auto& target = doc["shots"].at(0)["target"];
  return {target[0].get<double>(), target[1].get<double>()};
}

// Runs `tumbo-critters --headless --scene SCENE --input SCRIPT --report R` on a fresh data folder
// and returns the report (null when the run failed).
inline nlohmann::json PlayLevel(const testing_support::TempDir& dir, const std::string& scene,
                                const nlohmann::json& script) {
  auto input = dir.Write("input.json", script.dump());
  auto report = dir.path() / "report.json";
  dir.Write("data/game-service.json", R"({"signIn": "fail"})");
  std::string cmd = std::string(TC_BIN_DIR) + "/tumbo-critters --headless --audio null --content '" + TC_CONTENT_DIR +
                    "' --data-dir '" + (dir.path() / "data").string() + "' --scene " + scene + " --input '" +
                    input.string() + "' --report '" + report.string() + "' >/dev/null 2>&1";
  int status = std::system(cmd.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
  std::ifstream in(report);
  if (!in) return nullptr;
  return nlohmann::json::parse(in);
}

}  // namespace level_acceptance
