// The real game binary given what a careless or hostile caller might pass it: special files and
// broken files where files are expected, numbers that are not numbers, a window no renderer can
// draw, an empty content folder, and texts that are not UTF-8. Each usage fault ends the run at
// once with status 2 and one clear message; texts that are not UTF-8 still reach the report and
// the player profile.
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/engine_fixture.h"

namespace {

using testing_support::TempDir;

std::string Quote(const std::string& s) { return "'" + s + "'"; }

// Runs the game with `args`; its exit status, with what it wrote on stderr in `errors`.
int RunGame(const std::string& args, std::string* errors, const std::string& env = "") {
  std::string cmd = env + " " + std::string(TC_BIN_DIR) + "/tumbo-critters " + args + " 2>&1 >/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  std::string out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof(buf), p)) > 0) out.append(buf, n);
  int status = pclose(p);
  if (errors) *errors = out;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

size_t ErrorLines(const std::string& text) {
  size_t n = 0;
  for (size_t at = 0; (at = text.find("error: ", at)) != std::string::npos; ++at) n += at == 0 || text[at - 1] == '\n';
  return n;
}

TEST(HostileInput, UsageFaultsEndTheRunWithStatusTwoAndOneMessage) {
  TempDir dir;
  dir.Write("content/project.json", "{}");
  std::filesystem::create_directories(dir.path() / "empty");
  auto scene = dir.Write("scene.json", R"({"scene": "plain", "objects": [{"name": "thing"}]})");
  auto broken = dir.Write("broken.json", R"({"objects": [{"name": "thing", )");
  auto unknown = dir.Write("unknown.json", R"({"objects": [{"components": [{"type": "NoSuchThing"}]}]})");
  auto fifo = dir.path() / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string base = "--headless --data-dir " + Quote((dir.path() / "data").string()) + " --frames 30 ";
  std::string content = "--content " + Quote((dir.path() / "content").string()) + " ";
  std::string plain = content + "--scene-file " + Quote(scene.string()) + " ";

  struct Case {
    std::string args;
    std::string message;
  };
  const Case cases[] = {
      {content + "--scene-file /dev/zero", "/dev/zero is not a regular file"},
      {content + "--scene-file " + Quote(fifo.string()), fifo.string() + " is not a regular file"},
      {content + "--scene-file " + Quote(broken.string()), broken.string() + ": [json.exception.parse_error"},
      {content + "--scene-file " + Quote(unknown.string()), unknown.string() + ": object \"GameObject\": unknown component type \"NoSuchThing\""},
      {plain + "--input /dev/zero", "/dev/zero is not a regular file"},
      {plain + "--input " + Quote(fifo.string()), fifo.string() + " is not a regular file"},
      {"--content " + Quote((dir.path() / "nowhere").string()), "no game content in"},
      {"--content " + Quote((dir.path() / "empty").string()), "no game content in"},
      {plain + "--window 12000x12000 --screenshot-at 0:" + Quote((dir.path() / "big.png").string()),
       "--window 12000x12000 is larger than the renderer can draw (8192 pixels a side)"},
  };
  for (const auto& c : cases) {
    std::string errors;
    EXPECT_EQ(RunGame(base + c.args, &errors), 2) << c.args << "\n" << errors;
    EXPECT_NE(errors.find(c.message), std::string::npos) << c.args << "\n" << errors;
    EXPECT_EQ(ErrorLines(errors), 1u) << c.args << "\n" << errors;
  }
  // Numbers that are not numbers are refused before anything starts.
  for (const char* args : {"--seconds nan", "--seconds -1", "--screenshot-at nan:x.png", "--report-at inf:r.json"}) {
    std::string errors;
    EXPECT_EQ(RunGame(base + plain + args, &errors), 2) << args;
    EXPECT_NE(errors.find("needs"), std::string::npos) << args << "\n" << errors;
  }
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "big.png"));
}

TEST(HostileInput, TextsThatAreNotUtf8StillReachTheReportAndTheProfile) {
  TempDir dir;
  // A scene named by its file alone, and that file's name is not UTF-8.
  auto scene = dir.Write("\xFF\xFE.json", R"({"objects": [{"name": "thing"}]})");
  auto data = dir.path() / "data";
  auto report = dir.path() / "report.json";
  std::string errors;
  int rc = RunGame("--headless --audio null --content " + Quote(TC_CONTENT_DIR) + " --data-dir " + Quote(data.string()) +
                       " --scene-file " + Quote(scene.string()) + " --seconds 2 --report " + Quote(report.string()),
                   &errors, "USER=$(printf 'pl\\377yer')");
  ASSERT_EQ(rc, 0) << errors;
  std::ifstream in(report);
  auto r = nlohmann::json::parse(in);
  EXPECT_EQ(r["activeScene"], "\xEF\xBF\xBD\xEF\xBF\xBD");
  std::ifstream profileFile(data / "game-service" / "profile.json");
  ASSERT_TRUE(profileFile) << "the first sign-in made a profile";
  auto profile = nlohmann::json::parse(profileFile);
  EXPECT_EQ(profile["displayName"], "pl\xEF\xBF\xBDyer");
  EXPECT_TRUE(r["gameService"]["signedIn"].get<bool>());
}

}  // namespace
