// The real game binary, headless, on the built content: what a first and a second start leave
// in the player's store, a start from a scene that does not exist, the language switch, and the
// save-dictionary tool.
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/engine_fixture.h"
#include "support/tool_runner.h"

namespace {

using testing_support::TempDir;

// Single quotes keep the shell from touching the JSON and the $ and # of a save dictionary. The
// text itself must not contain a single quote.
std::string Quote(const std::string& s) { return "'" + s + "'"; }

// std::system returns a wait status, not an exit code, so it is unpacked here. A command that did
// not exit normally gives -1, which matches no expected status.
int Run(const std::string& cmd) {
  int status = std::system(cmd.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs the game headless for a few seconds on a data folder and returns its final report.
nlohmann::json StartGame(const std::filesystem::path& data, const std::string& extra = "") {
  // The report lies in the data folder, so a second start on the same folder writes to the same
  // path. Callers work on the parsed copy they were given.
  auto report = data / "report.json";
  std::string cmd = std::string(TC_BIN_DIR) + "/tumbo-critters --headless --audio null --content " +
                    Quote(TC_CONTENT_DIR) + " --data-dir " + Quote(data.string()) + " --seconds 3 --report " +
                    Quote(report.string()) + " " + extra + " >/dev/null 2>&1";
  // An ASSERT cannot be used in a function that returns a value. If the run left no report, the
  // parse below throws and the test fails there.
  EXPECT_EQ(Run(cmd), 0) << cmd;
  std::ifstream in(report);
  return nlohmann::json::parse(in);
}

// Runs a tool command and returns what it printed on stdout.
std::string Tool(const std::string& args, int* status) {
  // The trailing newlines are dropped so that callers can compare the output exactly.
  std::string out = testing_support::RunTool(args, status);
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

bool LogHas(const nlohmann::json& report, const std::string& fragment) {
  for (const auto& line : report["log"])
    if (line.get<std::string>().find(fragment) != std::string::npos) return true;
  return false;
}

class GameStart : public ::testing::Test {
 protected:
  // The settings file has to be in place before the game is launched, and writing it also creates
  // the data folder that StartGame puts its report in.
  void SetUp() override {
    // Sign-in refused: this test is about the store the start-up writes, not the cloud.
    dir.Write("data/game-service.json", R"({"signIn": "fail"})");
  }
  std::filesystem::path data() const { return dir.path() / "data"; }
  TempDir dir;
};

TEST_F(GameStart, AFirstStartLeavesTheStoreAsListedAndASecondKeepsIt) {
  nlohmann::json r = StartGame(data());
  EXPECT_EQ(r["gameState"], "MAIN_MENU");
  // Comparing whole sets catches an unexpected key as well as a missing one, so a new key stored
  // at start-up has to be added to this list.
  std::set<std::string> keys;
  for (auto it = r["store"].begin(); it != r["store"].end(); ++it) keys.insert(it.key());
  std::set<std::string> expected = {
      "room_1", "currentRoom", "currentLevelKey", "currentLevelEliminatorKey", "c1-1", "RED_BLOOD_STATE_KEY",
      "SOUND_SETTING_KEY", "MUSIC_SETTING_KEY", "TOTAL_BOMBS_SPENT_KEY", "TOTAL_MONSTERS_KILLED_KEY",
      "COLLECTED_ELIMINATOR_BOMBS_KEY", "ICLOUD_SAVES_KEY", "CAN_SEND_ICLOUD_KEY", "SPECIAL_ICLOUD_KEY",
      "207_ERROR_WAS_SHOWED_KEY", "207_ERROR_WAS_SHOWED_LOCAL_KEY", "SHOULD_SHOW_RATING_KEY", "ERROR_404_KEY",
      "ERROR_404_LOCAL_KEY", "WAS_SYNCED_ONCE_KEY", "ADS_FLAG_1_KEY", "ADS_FLAG_2_KEY", "inited201",
      "START_COUNT_KEY", "TIMES_GAME_STARTED_KEY", "HASH_DEVICE_KEY", "WAS_TRIED_TO_LOGIN_IN_SOCIAL_KEY2",
      // The main menu keeps the sign-in memory up to date every frame.
      "SHOULD_TO_LOGIN_IN_SOCIAL_KEY"};
  EXPECT_EQ(keys, expected);
  // Each entry is written as key#value$, and only five of the stored keys are in the dictionary
  // after a first start.
  EXPECT_EQ(r["store"]["ICLOUD_SAVES_KEY"],
            "RED_BLOOD_STATE_KEY#1$SOUND_SETTING_KEY#1$MUSIC_SETTING_KEY#1$207_ERROR_WAS_SHOWED_KEY#0$ERROR_404_KEY#0$");
  EXPECT_EQ(r["store"]["CAN_SEND_ICLOUD_KEY"], 1);
  EXPECT_GE(r["notifications"]["UPDATE_GLOBAL_TIME_COUNTER"].get<int>(), 3);
  EXPECT_TRUE(LogHas(r, "need to clear saves"));
  std::string device = r["store"]["HASH_DEVICE_KEY"];

  int status = 0;
  // The value is changed between the two runs, while no game has the store open. Finding 4 again
  // after the second start shows that the start-up does not put c1-1 back to its first value.
  Tool("prefs set c1-1 4 --data-dir " + Quote(data().string()), &status);
  ASSERT_EQ(status, 0);

  nlohmann::json second = StartGame(data());
  EXPECT_FALSE(LogHas(second, "need to clear saves"));
  EXPECT_EQ(second["store"]["GAME_WAS_STARTED_SECOND_TIME_KEY"], 1);
  EXPECT_EQ(second["store"]["c1-1"], 4);
  EXPECT_EQ(second["store"]["START_COUNT_KEY"], 2);
  EXPECT_EQ(second["store"]["HASH_DEVICE_KEY"], device);
}

TEST_F(GameStart, AStartFromASceneThatDoesNotExistFallsBackToTheOrdinaryStart) {
  nlohmann::json r = StartGame(data(), "--scene noSuchScene");
  EXPECT_TRUE(LogHas(r, "scene \"noSuchScene\" does not exist"));
  EXPECT_EQ(r["activeScene"], "_mainMenu");
  EXPECT_EQ(r["gameState"], "MAIN_MENU");
  // The start-up flag shows that the ordinary start really ran, not just that the menu scene was
  // loaded.
  EXPECT_EQ(r["store"]["inited201"], 1);
}

TEST_F(GameStart, TheCommandLineChoosesTheLanguage) {
  nlohmann::json r = StartGame(data(), "--lang German");
  EXPECT_TRUE(LogHas(r, "Language: German"));
  EXPECT_FALSE(LogHas(r, "no usable localization table"));
  // A separate folder makes the run with the unknown language a first start too, untouched by what
  // the German run stored.
  TempDir other;
  nlohmann::json unknown = StartGame(other.path(), "--lang Klingon");
  EXPECT_TRUE(LogHas(unknown, "--lang Klingon is not a language of the game"));
}

TEST(SaveDictionaryTool, DecodesWhatItEncodesAndSkipsMalformedPieces) {
  int status = 0;
  std::string text = Tool("savedict encode " + Quote(R"({"MUSIC_SETTING_KEY":1,"c1-2":3,"e7":-4})"), &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(text, "MUSIC_SETTING_KEY#1$c1-2#3$e7#-4$");
  EXPECT_EQ(Tool("savedict decode " + Quote(text), &status), R"({"MUSIC_SETTING_KEY":1,"c1-2":3,"e7":-4})");
  EXPECT_EQ(status, 0);
  // "broken" has no # and the value of b is not a number, so both are skipped. The last piece,
  // c#2, counts even without its closing $.
  EXPECT_EQ(Tool("savedict decode " + Quote("a#1$broken$b#x$c#2"), &status), R"({"a":1,"c":2})");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(Tool("savedict decode ''", &status), "{}");
  // A value that is not a number cannot be encoded and gives status 1, whereas the missing
  // argument below is a usage mistake and gives 2.
  Tool("savedict encode " + Quote(R"({"a":"one"})"), &status);
  EXPECT_EQ(status, 1);
  Tool("savedict decode", &status);
  EXPECT_EQ(status, 2);
}

}  // namespace
