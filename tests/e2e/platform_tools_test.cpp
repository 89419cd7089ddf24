// The platform's command-line tools on a player's data folder, and the cloud question in the
// real game binary, answered by a click.
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/engine_fixture.h"
#include "support/tool_runner.h"

namespace {

using testing_support::TempDir;
using nlohmann::json;

// Makes one shell word of any text. An inner quote closes the quoted part, adds an escaped quote
// and opens it again, so it's becomes 'it'\''s'. The merge texts need this because a shell gives #
// and $ a meaning of their own.
std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Runs a tool command; returns its stdout, and its exit status in `status`.
std::string Tool(const std::string& args, int* status) {
  // Trailing newlines are dropped so that callers can compare a printed value exactly, such as
  // "5".
  std::string out = testing_support::RunTool(args, status);
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

json Merge(const std::string& local, const std::string& cloud, bool keepSettings = false) {
  int status = 0;
  std::string out = Tool("cloud merge --local " + Quote(local) + " --cloud " + Quote(cloud) +
                             (keepSettings ? " --keep-local-settings" : ""),
                         &status);
  // A fatal assertion cannot be used in a function that returns a value, so a bad exit status is
  // only recorded here and the caller still gets a result.
  EXPECT_EQ(status, 0) << out;
  // With exceptions off, unreadable output gives a discarded value instead of a throw, and the
  // caller's is_object check then stops the test.
  return json::parse(out, nullptr, false);
}

TEST(CloudMergeTool, ReproducesEveryMergeRule) {
  struct Case {
    const char* what;
    const char* local;
    const char* cloud;
    // Adds --keep-local-settings. Without it the cloud's 0 replaces a local 1 for a setting,
    // although for level values the higher number wins.
    bool keep;
    // Compared as parsed JSON, so the order of keys does not matter.
    const char* store;  // JSON
    // Compared as exact text of key#value$ pieces, so order counts: the local keys come first and
    // a key new from the cloud follows them.
    const char* sent;
  } cases[] = {
      {"higher cloud value wins", "c2-5#3$", "c2-5#5$", false, R"({"c2-5": 5})", "c2-5#5$"},
      {"lower cloud value does not", "c2-5#5$", "c2-5#3$", false, R"({"c2-5": 5})", "c2-5#5$"},
      {"a new key is created", "c1-1#2$", "room_2#1$", false, R"({"c1-1": 2, "room_2": 1})", "c1-1#2$room_2#1$"},
      {"settings taken", "MUSIC_SETTING_KEY#1$", "MUSIC_SETTING_KEY#0$", false, R"({"MUSIC_SETTING_KEY": 0})",
       "MUSIC_SETTING_KEY#0$"},
      {"settings kept", "MUSIC_SETTING_KEY#1$RED_BLOOD_STATE_KEY#1$", "MUSIC_SETTING_KEY#0$RED_BLOOD_STATE_KEY#0$", true,
       R"({"MUSIC_SETTING_KEY": 1, "RED_BLOOD_STATE_KEY": 1})", "MUSIC_SETTING_KEY#1$RED_BLOOD_STATE_KEY#1$"},
      {"an empty cloud gives the first copy", "SOUND_SETTING_KEY#1$c1-1#1$", "", false,
       R"({"SOUND_SETTING_KEY": 1, "c1-1": 1})", "SOUND_SETTING_KEY#1$c1-1#1$"},
      {"invalid pieces are skipped", "c1-1#2$", "c1-1#9$x#1$room_1#7$e2#-1$c1-2#4$", false,
       R"({"c1-1": 2, "c1-2": 4})", "c1-1#2$c1-2#4$"},
  };
  for (const auto& c : cases) {
    json r = Merge(c.local, c.cloud, c.keep);
    ASSERT_TRUE(r.is_object()) << c.what;
    EXPECT_EQ(r["store"], json::parse(c.store)) << c.what;
    EXPECT_EQ(r["sent"], c.sent) << c.what;
  }
  // Leaving out --cloud has to give 2, not the 1 that the prefs commands below return for a
  // refused value or a missing key.
  int status = 0;
  Tool("cloud merge --local x", &status);
  EXPECT_EQ(status, 2) << "both texts are needed";
}

class PrefsTool : public ::testing::Test {
 protected:
  // The arguments go in unquoted, so a value with # or $ must bring its own quotes.
  std::string Run(const std::string& args, int* status) {
    return Tool("prefs " + args + " --data-dir " + Quote(dir.path().string()), status);
  }
  // GoogleTest builds a new fixture for each test, so every test starts with its own empty data
  // folder.
  TempDir dir;
};

TEST_F(PrefsTool, SetGetAndDumpKeepTheDictionaryTextInStep) {
  int status = 0;
  Run("set c1-4 3", &status);
  ASSERT_EQ(status, 0);
  Run("set currentRoom 2", &status);
  ASSERT_EQ(status, 0);
  // The second write to the same key must replace its dictionary piece: c1-4#5$ is expected alone,
  // with no c1-4#3$ left beside it.
  Run("set c1-4 5", &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(Run("get c1-4", &status), "5");
  EXPECT_EQ(Run("get ICLOUD_SAVES_KEY", &status), "c1-4#5$") << "a synchronised key goes into the dictionary too";
  json dump = json::parse(Run("dump", &status));
  // currentRoom is stored but does not appear in the dictionary text, so not every key is
  // synchronised.
  EXPECT_EQ(dump, json::parse(R"({"c1-4": 5, "currentRoom": 2, "ICLOUD_SAVES_KEY": "c1-4#5$"})"));
  Run("get nothing", &status);
  EXPECT_EQ(status, 1);
}

TEST_F(PrefsTool, OutOfRangeAndWrongKindsAreRefusedAndChangeNothing) {
  int status = 0;
  Run("set c1-1 2", &status);
  ASSERT_EQ(status, 0);
  // 6 is one above the 5 accepted for a level in the test before, and 99999999999 does not fit in
  // 32 bits. The last entry is a dictionary text whose key is refused.
  for (const char* bad : {"set c1-1 6", "set room_1 3", "set CAN_SEND_ICLOUD_KEY -2", "set currentLevelKey 21",
                          "set c1-1 99999999999", "set HASH_DEVICE_KEY 3", "set ICLOUD_SAVES_KEY 'bogus#1$' --text"}) {
    Run(bad, &status);
    EXPECT_EQ(status, 1) << bad;
  }
  // Both forms are read back after all the refusals, since a refused command could still have
  // changed one of them.
  EXPECT_EQ(Run("get c1-1", &status), "2");
  EXPECT_EQ(Run("get ICLOUD_SAVES_KEY", &status), "c1-1#2$");
  // A valid dictionary text is accepted whole with --text and replaces the earlier one.
  Run("set ICLOUD_SAVES_KEY 'c1-1#3$room_2#1$' --text", &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(Run("get ICLOUD_SAVES_KEY", &status), "c1-1#3$room_2#1$");
  Run("set MY_LEVEL_SECRET_KEY 1", &status);
  EXPECT_EQ(status, 0) << "keys the game gives no range to are stored as they are";
}

TEST(PrefsToolMissing, AFolderWithoutAStoreIsAnError) {
  TempDir dir;
  int status = 0;
  Tool("prefs dump --data-dir " + Quote((dir.path() / "none").string()), &status);
  EXPECT_EQ(status, 1);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "none" / "prefs.sqlite")) << "a dump makes nothing";
}

// The real game: a second machine finds the first one's progress in the shared cloud folder and
// takes it when the player clicks yes in the game's question.
TEST(CloudQuestionInTheGame, AClickOnYesTakesTheCloudProgress) {
  TempDir dir;
  auto cloud = dir.path() / "shared";
  // Both data folders name the same cloud folder, which is all that the two machines share.
  std::string settings = R"({"cloudDir": ")" + cloud.string() + R"("})";
  dir.Write("first/game-service.json", settings);
  dir.Write("second/game-service.json", settings);
  // Runs the game to its end and returns its report. Because the call blocks, the prefs commands
  // between runs never write to a store that a running game has open. The extra arguments are
  // added unquoted.
  auto game = [&](const std::string& data, const std::string& extra) {
    std::string cmd = std::string(TC_BIN_DIR) + "/tumbo-critters --headless --audio null --low-device --content " +
                      Quote(TC_CONTENT_DIR) + " --data-dir " + Quote((dir.path() / data).string()) +
                      " --seconds 2 --report " + Quote((dir.path() / (data + ".json")).string()) + " " + extra +
                      " >/dev/null 2>&1";
    // std::system returns a wait status, so the exit code is read only after WIFEXITED confirms a
    // normal exit.
    int s = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(s) && WEXITSTATUS(s) == 0) << cmd;
    std::ifstream in(dir.path() / (data + ".json"));
    return json::parse(in, nullptr, false);
  };
  int status = 0;
  game("first", "");  // the first start: the fresh account gets its copy
  Tool("prefs set c1-1 5 --data-dir " + Quote((dir.path() / "first").string()), &status);
  ASSERT_EQ(status, 0);
  Tool("prefs set room_2 1 --data-dir " + Quote((dir.path() / "first").string()), &status);
  ASSERT_EQ(status, 0);
  game("first", "");  // a later start synchronises the progress up

  // The click comes at 1.0 seconds, inside the two-second run, so the question must be up by then.
  dir.Write("click.json", R"([{"t": 1.0, "type": "click", "target": "YesButton"}])");
  json r = game("second", "--input " + Quote((dir.path() / "click.json").string()));
  ASSERT_TRUE(r.is_object());
  EXPECT_EQ(r["store"]["c1-1"], 5);
  EXPECT_EQ(r["store"]["room_2"], 1);
  int asked = 0, ok = 0;
  // Each matching log line adds one, so the checks below also fail if the question is asked or
  // answered twice.
  for (const auto& line : r["log"]) {
    asked += line.get<std::string>().find("show message about cloud progress") != std::string::npos;
    ok += line.get<std::string>().find("icloud Ok pressed") != std::string::npos;
  }
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(r["gameService"]["signedIn"], true);
}

}  // namespace
