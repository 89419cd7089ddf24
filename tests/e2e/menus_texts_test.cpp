// The real binary in German walks from the main menu through the rooms to the level list; the
// report's visible texts on each screen are all translated (no localization key shows).
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/engine_fixture.h"

namespace {

using testing_support::TempDir;

// Single quotes keep the shell from splitting or expanding a path. The path itself must contain no
// single quote.
std::string Quote(const std::string& s) { return "'" + s + "'"; }

nlohmann::json ReadJson(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) return nullptr;
  // With exceptions off, broken JSON gives a discarded value. That is no object, and neither is
  // the null for a missing file, so the test's is_object check catches both.
  return nlohmann::json::parse(in, nullptr, false);
}

std::vector<std::string> Texts(const nlohmann::json& report) {
  std::vector<std::string> out;
  if (report.is_object() && report.contains("texts"))
    for (const auto& t : report["texts"]) out.push_back(t.value("text", ""));
  return out;
}

TEST(MenusTexts, GermanMenusShowNoUntranslatedKey) {
  TempDir dir;
  dir.Write("data/game-service.json", R"({"signIn": "fail"})");
  auto script = dir.Write("input.json", R"([
    {"t": 1.5, "type": "click", "target": "PlayButton"},
    {"t": 4.2, "type": "click", "target": "1"}
  ])");
  auto at = [&](const char* name) { return (dir.path() / name).string(); };
  // Each report is taken just before the next step: the menu at 1.2 before the click at 1.5, the
  // rooms at 3.9 before the click at 4.2, the levels at 7.5 before the run ends at 8.
  std::string cmd = std::string(TC_BIN_DIR) + "/tumbo-critters --headless --audio null --content " + Quote(TC_CONTENT_DIR) +
                    " --data-dir " + Quote((dir.path() / "data").string()) + " --lang German --input " +
                    Quote(script.string()) + " --report-at 1.2:" + Quote(at("menu.json")) + " --report-at 3.9:" +
                    Quote(at("rooms.json")) + " --report-at 7.5:" + Quote(at("levels.json")) +
                    " --seconds 8 >/dev/null 2>&1";
  int status = std::system(cmd.c_str());
  // std::system returns a wait status, not the exit code, so a normal exit is checked before the
  // code is read.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;

  struct Screen {
    const char* file;
    const char* scene;
    const char* germanText;  // a text only the German table has
  };
  for (const Screen& s : {Screen{"menu.json", "_mainMenu", nullptr}, Screen{"rooms.json", "_roomSelector", "Wähle einen Raum"},
                          Screen{"levels.json", "_levelSelector", "Spukfriedhof"}}) {
    SCOPED_TRACE(s.file);
    nlohmann::json report = ReadJson(dir.path() / s.file);
    ASSERT_TRUE(report.is_object());
    EXPECT_EQ(report["activeScene"], s.scene);
    std::vector<std::string> texts = Texts(report);
    EXPECT_FALSE(texts.empty());
    // A screen with no German text to look for counts as passed from the start. This also keeps
    // the comparison in the loop from ever reading the null pointer.
    bool german = s.germanText == nullptr;
    for (const auto& t : texts) {
      // Searching backwards from position 0 can match only at the start, so this finds texts that
      // begin with the key prefix.
      EXPECT_EQ(t.rfind("_loc_", 0), std::string::npos) << "untranslated: " << t;
      german = german || t == s.germanText;
    }
    EXPECT_TRUE(german) << "the screen speaks German";
  }
}

}  // namespace
