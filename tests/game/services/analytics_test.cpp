// Analytics: events are kept for the run report and written one JSON object a line, unless the
// settings switch them off.
#include <fstream>

#include "game/core/core_fixture.h"

namespace game_testing {
namespace {

// Sends events through the installed analytics service and checks both places they go: the list
// kept for the run and the file with one JSON object a line. Each test installs its own
// JsonLinesAnalytics on a temporary folder, and the fixture resets the services afterwards. The
// helper here parses the file line by line; a line that is not valid JSON throws, which fails the
// test.
std::vector<nlohmann::json> Lines(const std::filesystem::path& file) {
  std::vector<nlohmann::json> out;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
  return out;
}

class AnalyticsTest : public testing_support::EngineTest {
 protected:
  void TearDown() override {
    // Drops the installed service while the engine is still up, so it cannot carry over into the
    // next test.
    platform::Services::Reset();
    EngineTest::TearDown();
  }
};

TEST_F(AnalyticsTest, EventsAreAppendedOneALineAndKeptForTheReport) {
  testing_support::TempDir dir;
  auto file = dir.path() / "analytics.jsonl";
  platform::Analytics::Install(std::make_unique<platform::JsonLinesAnalytics>(file, true));
  Seconds(1);
  platform::Analytics::Get().CustomEvent("Music Turn", {{"state", "off"}});
  platform::Analytics::Get().CustomEvent("Start Game");
  auto lines = Lines(file);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["event"], "Music Turn");
  EXPECT_EQ(lines[0]["parameters"]["state"], "off");
  // The second run off above shows up as the event's time; the tolerance of 0.02 is a little more
  // than one frame at 60 a second.
  EXPECT_NEAR(lines[0]["time"].get<double>(), 1.0, 0.02);
  EXPECT_EQ(lines[1]["parameters"], nlohmann::json::object());

  // A later run adds to the same file.
  platform::Analytics::Install(std::make_unique<platform::JsonLinesAnalytics>(file, true));
  platform::Analytics::Get().CustomEvent("Again");
  EXPECT_EQ(Lines(file).size(), 3u);
  nlohmann::json report = platform::Analytics::Get().EventsJson();
  // The new instance starts with an empty list although the file goes on growing: 2 + 1 = 3 lines
  // there, but one event in the report.
  ASSERT_EQ(report.size(), 1u);
  EXPECT_EQ(report[0]["name"], "Again");
}

TEST_F(AnalyticsTest, SwitchedOffNothingIsWrittenButTheRunStillKeepsTheEvents) {
  testing_support::TempDir dir;
  auto file = dir.path() / "analytics.jsonl";
  platform::Analytics::Install(std::make_unique<platform::JsonLinesAnalytics>(file, false));
  platform::Analytics::Get().CustomEvent("Blood Turn", {{"state", "green"}});
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_EQ(platform::Analytics::Get().events().size(), 1u);
}

TEST_F(AnalyticsTest, AFileThatCannotBeWrittenIsLoggedOnce) {
  testing_support::TempDir dir;
  // A plain file takes the folder's name, so no file can be created beneath it.
  dir.Write("blocked", "a file where a folder should be");
  platform::Analytics::Install(std::make_unique<platform::JsonLinesAnalytics>(dir.path() / "blocked" / "a.jsonl", true));
  platform::Analytics::Get().CustomEvent("One");
  platform::Analytics::Get().CustomEvent("Two");
  EXPECT_EQ(platform::Analytics::Get().events().size(), 2u);
  size_t warnings = 0;
  for (const auto& l : eng::Log::Lines())
    if (l.text.find("analytics: cannot write") != std::string::npos) ++warnings;
  EXPECT_EQ(warnings, 1u);
}

}  // namespace
}  // namespace game_testing
