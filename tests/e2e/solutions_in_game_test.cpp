// The level tools and the game agree: every shipped solution that `tumbo-tools level replay` wins
// is won by the game binary too, when its shots come as a player's drags (taps on a tutorial or
// an eliminator level) through the game's own input, and with the same bombs. The tools once won 1-7, 1-8, 1-12 and
// 1-13 while the game, started on the level, lost them: the level came in a second time into a
// physics world the first one had emptied, and its plank over the fire tipped another way.
#include <filesystem>
#include <fstream>
#include <set>

#include "e2e/level_acceptance_support.h"
#include "support/tool_runner.h"
#include "support/level_test_name.h"

namespace fs = std::filesystem;

namespace {

// A run started on a level shows it in its first frame, then brings the first scene and the level
// again in its second: the level's own clock starts there.
constexpr int kLevelStartFrame = 2;
constexpr double kFps = 60;
constexpr double kDragSeconds = 0.1;

std::vector<std::string> ShippedSolutions() {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(fs::path(TC_SOURCE_DIR) / "content/solutions"))
    if (e.path().extension() == ".json") names.insert(e.path().stem().string());
  return {names.begin(), names.end()};
}

bool HasTrueKey(const nlohmann::json& j, const std::string& key) {
  if (j.is_object()) {
    for (const auto& [k, v] : j.items())
      if ((k == key && v == true) || HasTrueKey(v, key)) return true;
  } else if (j.is_array()) {
    for (const auto& v : j)
      if (HasTrueKey(v, key)) return true;
  }
  return false;
}

// The stored shots as input of the game binary, released in the level frames the tools let go in.
nlohmann::json AsInputScript(const nlohmann::json& shots, bool tutorial) {
  nlohmann::json script = nlohmann::json::array();
  for (const auto& shot : shots) {
    double release = (std::lround(shot["t"].get<double>() * kFps) + kLevelStartFrame) / kFps;
    double x = shot["target"][0], y = shot["target"][1];
    if (tutorial) {
      script.push_back({{"t", release - 0.001}, {"type", "tap"}, {"world", {x, y}}});
    } else {
      // Pressed a little short of the point, toward the cannon, and drawn out to it.
      script.push_back({{"t", release - kDragSeconds - 0.001},
                        {"type", "drag"},
                        {"from", {x - 0.3, y - 0.2}},
                        {"to", {x, y}},
                        {"duration", kDragSeconds}});
    }
  }
  return script;
}

// A tap level's stored taps, at the level frames the tools tapped in.
nlohmann::json AsTapScript(const nlohmann::json& shots) {
  nlohmann::json script = nlohmann::json::array();
  for (const auto& shot : shots) {
    double at = (std::lround(shot["t"].get<double>() * kFps) + kLevelStartFrame) / kFps;
    script.push_back({{"t", at - 0.001}, {"type", "tap"}, {"world", shot["tap"]}});
  }
  return script;
}

using testing_support::LevelTestName;

class SolutionInGame : public ::testing::TestWithParam<std::string> {};

TEST_P(SolutionInGame, TheGameWinsWhatTheToolsWin) {
  const std::string scene = GetParam();
  std::ifstream in(fs::path(TC_SOURCE_DIR) / "content/solutions" / (scene + ".json"));
  nlohmann::json solution = nlohmann::json::parse(in);
  std::ifstream sceneIn(fs::path(TC_SOURCE_DIR) / "content/scenes" / (scene + ".json"));
  bool tutorial = HasTrueKey(nlohmann::json::parse(sceneIn), "tutorialLevel");
  const bool tapLevel = solution.value("kind", "") == "tap";

  int status = 0;
  std::string out = testing_support::RunTool("level replay " + scene + " --content '" TC_CONTENT_DIR "'", &status);
  nlohmann::json tool = nlohmann::json::parse(out, nullptr, false);
  ASSERT_TRUE(tool.is_object()) << "level replay printed: " << out;

  testing_support::TempDir dir;
  nlohmann::json r = level_acceptance::PlayLevel(
      dir, scene, tapLevel ? AsTapScript(solution["shots"]) : AsInputScript(solution["shots"], tutorial));
  ASSERT_TRUE(r.is_object());
  bool gameWon = r["gameState"] == "WINNING" && r["level"]["_levelPassed"] == true;
  EXPECT_TRUE(tool.value("won", false)) << "the tools lose " << scene;
  EXPECT_EQ(gameWon, tool.value("won", false)) << "the game and the tools disagree on " << scene << ": the game ends "
                                               << r["gameState"] << " with " << r["level"].dump();
  // Tap levels fire no bombs of the player's; what they score is checked by the tools' replay.
  if (!tapLevel) EXPECT_EQ(r["level"]["_shotedBombs"], tool["bombs"]);
}

INSTANTIATE_TEST_SUITE_P(Shipped, SolutionInGame, ::testing::ValuesIn(ShippedSolutions()), LevelTestName);

}  // namespace
