// Log lines carry texts from outside (file names, cloud pieces): none of them may forge a line.
#include <unistd.h>

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "engine/base/log.h"
#include "support/engine_fixture.h"

namespace {

using eng::Log;

TEST(Log, ControlCharactersInAnOutsideTextAreEscapedSoEachLineStaysOne) {
  struct Case {
    std::string text, logged;
  };
  // A line break must come out as a backslash and the letter n, so the forged second line stays
  // inside the first. The NUL is appended apart because a string made from a plain literal would
  // end there.
  const Case cases[] = {
      {"copy \"qbxsave\nerror: forged\".tcsave", "copy \"qbxsave\\nerror: forged\".tcsave"},
      {"a\rb\tc", "a\\rb\\tc"},
      {std::string("bell\x07 nul", 9) + std::string(1, '\0') + "\x1b[2J\x7f", "bell\\x07 nul\\x00\\x1b[2J\\x7f"},
      {"caf\xc3\xa9 stays", "caf\xc3\xa9 stays"},
  };
  testing_support::TempDir dir;
  Log::Reset();
  Log::SetStderrLevel(eng::LogLevel::Error);
  Log::OpenFile(dir.path() / "last.log");
  std::string expectedFile;
  for (const Case& c : cases) {
    Log::Warn("ignoring ", c.text);
    // The line kept in memory has no level in front; the file's copy starts with "[warning] ".
    EXPECT_EQ(Log::Lines().back().text, "ignoring " + c.logged);
    expectedFile += "[warning] ignoring " + c.logged + "\n";
  }
  // Closed before it is read, so the comparison does not depend on when the log flushes.
  Log::CloseFile();
  std::ifstream in(dir.path() / "last.log", std::ios::binary);
  std::ostringstream file;
  file << in.rdbuf();
  EXPECT_EQ(file.str(), expectedFile);
  Log::Reset();
}

}  // namespace
