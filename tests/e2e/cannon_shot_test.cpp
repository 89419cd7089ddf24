// The real game binary on the built content: a drag and release fires the shipped cannon, its
// bomb lights on the ground and blows up a placed bomb beside it, and the level counts one shot.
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

TEST(CannonShot, ADragAndReleaseFiresABombThatSetsOffTheOneItLandsBy) {
  TempDir dir;
  auto scene = dir.Write("cannonShot.json", kScene);
  auto input = dir.Write("input.json", kInput);
  auto report = dir.path() / "report.json";
  std::string cmd = std::string(TC_BIN_DIR) + "/tumbo-critters --headless --audio null --content " +
                    Quote(TC_CONTENT_DIR) + " --data-dir " + Quote((dir.path() / "data").string()) +
                    " --scene-file " + Quote(scene.string()) + " --input " + Quote(input.string()) +
                    " --seconds 5 --report " + Quote(report.string()) + " >/dev/null 2>&1";
  int status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
  std::ifstream in(report);
  nlohmann::json r = nlohmann::json::parse(in);

  EXPECT_EQ(r["notifications"].value("SHOOT_CANNON_NOTIFY", 0), 1);
  EXPECT_EQ(r["notifications"].value("EXPLOSION_NOTIFY", 0), 2) << "the fired bomb and the placed one";
  EXPECT_EQ(r["level"].value("_shotedBombs", -1), 1);
  for (const auto& line : r["log"]) {
    std::string text = line.get<std::string>();
    for (const char* fault : {"cannot", "has no", "did not load", "unknown", "lacks"})
      EXPECT_EQ(text.find(fault), std::string::npos) << text;
  }
}

}  // namespace
