// Log lines carry texts from outside (file names, cloud pieces): none of them may forge a line.
#include <sys/stat.h>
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
    EXPECT_EQ(Log::Lines().back().text, "ignoring " + c.logged);
    expectedFile += "[warning] ignoring " + c.logged + "\n";
  }
  Log::CloseFile();
  std::ifstream in(dir.path() / "last.log", std::ios::binary);
  std::ostringstream file;
  file << in.rdbuf();
  EXPECT_EQ(file.str(), expectedFile);
  Log::Reset();
}

// A FIFO at the log's name would stop the start until something read it; a link would send the
// log, and its truncation, to whatever file it names.
TEST(Log, AFifoOrALinkAtTheLogFileIsRefusedAtOnceAndNothingOutsideIsWritten) {
  testing_support::TempDir dir;
  auto outside = dir.Write("outside.txt", "precious");
  auto fifo = dir.path() / "fifo.log";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  auto link = dir.path() / "link.log";
  std::filesystem::create_symlink(outside, link);
  Log::Reset();
  Log::SetStderrLevel(eng::LogLevel::Error);
  for (const auto& [path, why] : {std::pair{fifo, "it is not a regular file"}, std::pair{link, "it is a symbolic link"}}) {
    Log::ClearMemory();
    Log::OpenFile(path);
    EXPECT_TRUE(Log::Contains("cannot open the log file " + path.string() + ": " + why)) << path;
    Log::Warn("a line that must go nowhere");
    Log::CloseFile();
  }
  std::ifstream in(outside);
  std::ostringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "precious");
  Log::Reset();
}

}  // namespace
