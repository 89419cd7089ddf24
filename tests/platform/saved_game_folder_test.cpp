#include "platform/saved_game_folder.h"

#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "platform/atomic_file.h"
#include "support/engine_fixture.h"

namespace {

using namespace platform;

TEST(SavedGameFile, EncodesAndDecodesAnyBytes) {
  SavedGameFile f;
  f.revision = 12;
  f.modifiedUnixMs = 1718000000123;
  f.description = "Saved game at 2024-06-10\n08:13:20";  // a line break cannot break the header
  std::string data("c1-1#5$\n\0\xff$", 12);
  f.data.assign(data.begin(), data.end());
  SavedGameFile back;
  std::string problem;
  ASSERT_TRUE(DecodeSavedGameFile(EncodeSavedGameFile(f), back, &problem)) << problem;
  EXPECT_EQ(back.revision, 12u);
  EXPECT_EQ(back.modifiedUnixMs, 1718000000123);
  EXPECT_EQ(back.description, "Saved game at 2024-06-10 08:13:20");
  EXPECT_EQ(back.data, f.data);
}

TEST(SavedGameFile, RefusesAnythingButAWholeFile) {
  SavedGameFile f;
  f.revision = 1;
  f.data = {'a', 'b', 'c'};
  std::string whole = EncodeSavedGameFile(f);
  struct Case {
    std::string text;
    const char* why;
  } cases[] = {
      {"", "empty"},
      {whole.substr(0, whole.size() - 1), "data cut short"},
      {whole + "d", "data longer than its size"},
      {whole.substr(0, 20), "header cut short"},
      {"TCSAVE 2\n" + whole.substr(9), "another format"},
      {"TCSAVE 1\nrevision: x\nmodified: 0\ndescription: \nsize: 0\n\n", "bad revision"},
      {"TCSAVE 1\nrevision: 1\nmodified: 0\ndescription: \nsize: -1\n\n", "bad size"},
  };
  for (const auto& c : cases) {
    SavedGameFile out;
    EXPECT_FALSE(DecodeSavedGameFile(c.text, out, nullptr)) << c.why;
  }
}

TEST(AtomicFile, ReplacesTheFileWholeAndLeavesNoTemporary) {
  testing_support::TempDir dir;
  auto file = dir.path() / "sub" / "a.txt";
  std::string problem;
  ASSERT_TRUE(WriteFileAtomically(file, "first", &problem)) << problem;
  ASSERT_TRUE(WriteFileAtomically(file, "second", &problem)) << problem;
  EXPECT_EQ(ReadWholeFile(file, nullptr), "second");
  int entries = 0;
  for (auto& e : std::filesystem::directory_iterator(file.parent_path())) {
    (void)e;
    ++entries;
  }
  EXPECT_EQ(entries, 1);
  EXPECT_FALSE(ReadWholeFile(dir.path() / "missing", &problem));
  EXPECT_TRUE(problem.empty());
}

TEST(AtomicFile, AFailedWriteKeepsThePreviousFile) {
  testing_support::TempDir dir;
  auto file = dir.path() / "a.txt";
  ASSERT_TRUE(WriteFileAtomically(file, "kept", nullptr));
  // A folder where the temporary file would go: the write cannot even start.
  std::filesystem::create_directory(dir.path() / (".a.txt." + std::to_string(::getpid()) + ".tmp"));
  std::string problem;
  EXPECT_FALSE(WriteFileAtomically(file, "lost", &problem));
  EXPECT_FALSE(problem.empty());
  EXPECT_EQ(ReadWholeFile(file, nullptr), "kept");
}

}  // namespace
