// The real game binary on the built content: a drag and release fires the shipped cannon, its
// bomb lights on the ground and blows up a placed bomb beside it, and the level counts one shot;
// a shipped monster standing in a burning patch dies of it at the third burn.
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/engine_fixture.h"

namespace {

using testing_support::TempDir;

std::string Quote(const std::string& s) { return "'" + s + "'"; }

const char* const kScene = R"({ "scene": "cannonShot", "objects": [
  { "name": "Main Camera", "tag": "MainCamera", "components": [ { "type": "Camera", "orthographicSize": 4.61 } ] },
  { "name": "LevelController",
    "components": [ { "type": "LevelController", "lastTouchTemplate": { "template": "level/lastTouch" } } ] },
  { "template": "level/cannon", "position": [-6, -2.18] },
  { "name": "ground", "layer": "Static", "position": [0, -3], "components": [ { "type": "BoxCollider", "size": [30, 1] } ] },
  { "template": "level/bomb", "position": [2.0, -2.3] },
  { "template": "level/firePatch", "position": [5, -2.08] } ] })";

// Released just above and right of the muzzle: a lob that lands beside the placed bomb.
const char* const kInput = R"([ { "t": 1.0, "type": "drag", "from": [-4.0, 0.5], "to": [-3.75, -0.5], "duration": 0.3 } ])";

// Runs the scene headless for `seconds` and returns the final report (and the early one at
// `earlyAt` seconds into `early`, when asked).
nlohmann::json Play(const TempDir& dir, const std::string& sceneJson, const std::string& extra, double seconds,
                    double earlyAt = 0, nlohmann::json* early = nullptr) {
  auto scene = dir.Write("scene.json", sceneJson);
  auto report = dir.path() / "report.json";
  auto earlyReport = dir.path() / "early.json";
  std::string cmd = std::string(TC_BIN_DIR) + "/tumbo-critters --headless --audio null --content " +
                    Quote(TC_CONTENT_DIR) + " --data-dir " + Quote((dir.path() / "data").string()) +
                    " --scene-file " + Quote(scene.string()) + " " + extra + " --seconds " + std::to_string(seconds) +
                    " --report " + Quote(report.string());
  if (early) cmd += " --report-at " + std::to_string(earlyAt) + ":" + Quote(earlyReport.string());
  cmd += " >/dev/null 2>&1";
  int status = std::system(cmd.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
  if (early) {
    std::ifstream e(earlyReport);
    *early = nlohmann::json::parse(e, nullptr, false);
  }
  std::ifstream in(report);
  return nlohmann::json::parse(in, nullptr, false);
}

int Posted(const nlohmann::json& report, const char* name) {
  return report.contains("notifications") ? report["notifications"].value(name, 0) : -1;
}

TEST(CannonShot, ADragAndReleaseFiresABombThatSetsOffTheOneItLandsBy) {
  TempDir dir;
  auto input = dir.Write("input.json", kInput);
  nlohmann::json r = Play(dir, kScene, "--input " + Quote(input.string()), 5);
  ASSERT_TRUE(r.is_object());

  EXPECT_EQ(Posted(r, "SHOOT_CANNON_NOTIFY"), 1);
  EXPECT_EQ(Posted(r, "EXPLOSION_NOTIFY"), 2) << "the fired bomb and the placed one";
  EXPECT_EQ(r["level"].value("_shotedBombs", -1), 1);
  for (const auto& line : r["log"]) {
    std::string text = line.get<std::string>();
    for (const char* fault : {"cannot", "has no", "did not load", "unknown", "lacks"})
      EXPECT_EQ(text.find(fault), std::string::npos) << text;
  }
}

const char* const kBurningScene = R"json({ "scene": "burning", "objects": [
  { "name": "Main Camera", "tag": "MainCamera", "components": [ { "type": "Camera", "orthographicSize": 4.61 } ] },
  { "name": "LevelController", "components": [ { "type": "LevelController" } ] },
  { "name": "ground", "layer": "Static", "position": [0, -3], "components": [ { "type": "BoxCollider", "size": [30, 1] } ] },
  { "template": "level/firePatch", "position": [0, -2.08] },
  { "template": "monsters/green", "name": "green (1)", "position": [0, -2.1],
    "components": [ { "type": "MonstrController", "canCountLives": true, "lives": 30 } ] } ] })json";

TEST(CannonShot, AMonsterWithThirtyLivesInAFireOfTenDiesAtTheThirdBurn) {
  TempDir dir;
  nlohmann::json early;
  // Burns come every second from a first one within the first second: the third is between 2 and 3 s.
  nlohmann::json r = Play(dir, kBurningScene, "", 3.6, 1.95, &early);
  ASSERT_TRUE(early.is_object());
  ASSERT_TRUE(r.is_object());
  EXPECT_EQ(Posted(early, "MONSTER_DEAD_NOTIFY"), 0);
  EXPECT_EQ(Posted(r, "MONSTER_DEAD_NOTIFY"), 1);
  EXPECT_EQ(Posted(r, "LEVEL_COMPLETED_NOTIFY"), 1) << "it was the level's only monster";
}

}  // namespace
