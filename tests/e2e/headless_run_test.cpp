// Runs the real game binary headless on a scene file of plain engine objects.
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/engine_fixture.h"

namespace {

using testing_support::TempDir;

// The arguments reach the shell unquoted, so paths in them must not contain spaces. All output is
// discarded, which leaves the exit status and the files written by the run as the only evidence.
int RunGame(const std::string& args) {
  std::string cmd = std::string(TC_BIN_DIR) + "/tumbo-critters " + args + " >/dev/null 2>&1";
  int status = std::system(cmd.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

nlohmann::json ReadJson(const std::filesystem::path& p) {
  std::ifstream in(p);
  return nlohmann::json::parse(in);
}

TEST(HeadlessRun, ASceneFileRunsAndTheReportSaysWhatIsThere) {
  TempDir dir;
  // The project file declares the tags that the scene's objects use.
  dir.Write("content/project.json", R"({"tags": ["Untagged", "MainCamera", "Monster"]})");
  auto scene = dir.Write("scene.json", R"({"scene": "plain", "objects": [
      {"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera", "orthographicSize": 4.61}]},
      {"name": "crate", "tag": "Monster", "position": [1.5, -2], "children": [{"name": "lid", "position": [0, 0.5]}]}]})");
  auto d = dir.path();
  int rc = RunGame("--headless --content " + (d / "content").string() + " --data-dir " + (d / "data").string() +
               " --scene-file " + scene.string() + " --seconds 2 --report " + (d / "r.json").string() +
               " --report-at 1:" + (d / "r1.json").string());
  ASSERT_EQ(rc, 0);
  auto r = ReadJson(d / "r.json");
  EXPECT_EQ(r["activeScene"], "plain");
  for (const char* key : {"gameState", "store", "log", "analytics", "notifications", "objects", "texts", "ui", "camera"})
    EXPECT_TRUE(r.contains(key)) << key;
  // The checks in the loop run only if the object is found, so this flag keeps a report without it
  // from passing unnoticed.
  bool sawLid = false;
  for (const auto& o : r["objects"])
    if (o["name"] == "lid") {
      sawLid = true;
      // The report gives world positions: the crate at (1.5, -2) plus the lid's own offset (0,
      // 0.5) makes (1.5, -1.5).
      EXPECT_NEAR(o["position"][0].get<double>(), 1.5, 1e-6);
      EXPECT_NEAR(o["position"][1].get<double>(), -1.5, 1e-6);
      EXPECT_EQ(o["active"], true);
    }
  EXPECT_TRUE(sawLid);
  EXPECT_NEAR(r["camera"]["orthographicSize"].get<double>(), 4.61, 1e-5);
  EXPECT_NEAR(r["time"].get<double>(), 2.0, 0.02);
  // The timed report is taken at one second while the run goes on to two, so the two files must
  // show different times.
  EXPECT_NEAR(ReadJson(d / "r1.json")["time"].get<double>(), 1.0, 0.02);
  // The test never creates the data folder; the game makes it along with the log and the store.
  EXPECT_TRUE(std::filesystem::exists(d / "data" / "logs" / "last.log"));
  EXPECT_TRUE(std::filesystem::exists(d / "data" / "prefs.sqlite"));
}

TEST(HeadlessRun, WithoutALimitItEndsAfterItsLastTimedReport) {
  TempDir dir;
  dir.Write("content/project.json", "{}");
  auto scene = dir.Write("scene.json", R"({"scene": "plain", "objects": [{"name": "thing"}]})");
  auto d = dir.path();
  // Neither --seconds nor --frames is given, so the timed report at 0.5 is what ends the run.
  // Without that rule the game would keep running and this call would not return.
  ASSERT_EQ(RunGame("--headless --content " + (d / "content").string() + " --data-dir " + (d / "data").string() +
                    " --scene-file " + scene.string() + " --report-at 0.5:" + (d / "r.json").string() +
                    " --report " + (d / "end.json").string()),
            0);
  // The final report is written as the run ends, so its time shows when that was.
  EXPECT_NEAR(ReadJson(d / "end.json")["time"].get<double>(), 0.5, 0.05);
}

TEST(HeadlessRun, BadArgumentsAndABrokenSceneFileFailClearly) {
  EXPECT_EQ(RunGame("--frames ten"), 2);
  EXPECT_EQ(RunGame("--help"), 0);
  TempDir dir;
  dir.Write("content/project.json", "{}");
  // The object has no name, so the message expected below calls it by the default, "GameObject".
  auto bad = dir.Write("bad.json", R"({"objects": [{"components": [{"type": "NoSuchThing"}]}]})");
  // The limit of three frames ends the run even if the broken scene were accepted, so the test
  // fails on the status instead of hanging.
  int rc = RunGame("--headless --content " + (dir.path() / "content").string() + " --data-dir " +
               (dir.path() / "data").string() + " --scene-file " + bad.string() + " --frames 3 --report " +
               (dir.path() / "r.json").string());
  EXPECT_EQ(rc, 2) << "a scene file that does not build is the caller's mistake";
  // RunGame throws away what the game prints, so the message is looked up in the log file, which
  // must be written even when the start fails.
  std::ifstream log(dir.path() / "data" / "logs" / "last.log");
  std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find(bad.string() + ": object \"GameObject\": unknown component type \"NoSuchThing\""), std::string::npos)
      << text;
}

}  // namespace
