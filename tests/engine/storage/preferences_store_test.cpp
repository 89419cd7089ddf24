/*
 * Checks that preferences outlast the store object that wrote them: over a reopening, over a
 * damaged file and over a process killed while saving. For the last one a forked child saves
 * without pause and the parent kills it, reopens the file and looks for a mix of two saves. The
 * in-memory store gets a short test of its own.
 */
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <random>

#include <gtest/gtest.h>

#include "engine/base/log.h"
#include "engine/storage/sqlite_preferences_store.h"
#include "support/engine_fixture.h"

namespace {

using namespace eng;
using testing_support::TempDir;

TEST(SqlitePreferencesStore, SavedValuesComeBackAndUnsavedOnesDoNot) {
  TempDir dir;
  auto file = dir.path() / "prefs.sqlite";
  {
    auto s = SqlitePreferencesStore::Open(file);
    s->SetInt("c1-1", 4);
    s->SetString("ICLOUD_SAVES_KEY", "c1-1#4$");
    s->SetInt("gone", 1);
    s->DeleteKey("gone");
    ASSERT_TRUE(s->Save());
    // Set after the last Save, so closing the store at the end of this block must not write it.
    s->SetInt("unsaved", 7);
  }
  auto s = SqlitePreferencesStore::Open(file);
  EXPECT_EQ(s->GetInt("c1-1"), 4);
  EXPECT_EQ(s->GetString("ICLOUD_SAVES_KEY"), "c1-1#4$");
  EXPECT_FALSE(s->HasKey("gone"));
  EXPECT_FALSE(s->HasKey("unsaved"));
  EXPECT_EQ(s->GetInt("missing", -3), -3);
  s->DeleteAll();
  s->SetInt("after", 1);
  ASSERT_TRUE(s->Save());
  auto again = SqlitePreferencesStore::Open(file);
  // DeleteAll took the older saved keys with it, so only "after" is left.
  EXPECT_EQ(again->entries().size(), 1u);
}

TEST(SqlitePreferencesStore, ADamagedFileIsMovedAsideAndAFreshStoreStarts) {
  TempDir dir;
  auto file = dir.path() / "prefs.sqlite";
  {
    std::ofstream out(file, std::ios::binary);
    // The file opens like a real database and goes on with junk.
    out << "SQLite format 3" << std::string(4000, '\x7f');
  }
  Log::ClearMemory();
  auto s = SqlitePreferencesStore::Open(file);
  s->SetInt("k", 1);
  EXPECT_TRUE(s->Save());
  EXPECT_TRUE(Log::Contains("was damaged"));
  int aside = 0;
  // Finding the prefix at position 0 accepts whatever follows "corrupt-" in the name.
  for (auto& e : std::filesystem::directory_iterator(dir.path()))
    if (e.path().filename().string().rfind("prefs.sqlite.corrupt-", 0) == 0) ++aside;
  EXPECT_EQ(aside, 1);
  EXPECT_EQ(SqlitePreferencesStore::Open(file)->GetInt("k"), 1);
}

// Every save writes a generation number under all of its keys; a store that holds half a save
// would show two generations.
void WriterLoop(const std::filesystem::path& file) {
  auto s = SqlitePreferencesStore::Open(file);
  // Goes on from the saved generation, so the numbers keep rising from round to round.
  for (int gen = s->GetInt("gen") + 1;; ++gen) {
    s->SetInt("gen", gen);
    for (int k = 0; k < 40; ++k) s->SetInt("k" + std::to_string(k), gen);
    // The length follows the generation, so the text can be checked against it as well: generation
    // 205 writes 5 characters.
    s->SetString("text", std::string(gen % 200, 'x'));
    s->Save();
  }
}

TEST(SqlitePreferencesStore, AWriterKilledAtRandomMomentsNeverLeavesHalfASave) {
  TempDir dir;
  auto file = dir.path() / "prefs.sqlite";
  // A fixed seed repeats the same delays in each run, though where a kill lands in a save still
  // varies.
  std::mt19937 rng(7);
  int lastGen = 0;
  for (int round = 0; round < 12; ++round) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      Log::SetStderrLevel(LogLevel::Error);
      WriterLoop(file);
      _exit(0);
    }
    usleep(std::uniform_int_distribution<int>(2000, 40000)(rng));
    kill(pid, SIGKILL);
    int status = 0;
    // Waits until the child is really gone, so that it no longer uses the file when the parent
    // opens it.
    waitpid(pid, &status, 0);
    auto s = SqlitePreferencesStore::Open(file);
    int gen = s->GetInt("gen");
    // Equal is allowed, since a child may be killed before its first save of the round.
    EXPECT_GE(gen, lastGen) << "round " << round;
    for (int k = 0; k < 40; ++k) ASSERT_EQ(s->GetInt("k" + std::to_string(k)), gen) << "round " << round;
    EXPECT_EQ(s->GetString("text").size(), static_cast<size_t>(gen % 200)) << "round " << round;
    lastGen = gen;
  }
  EXPECT_GT(lastGen, 0);
}

TEST(MemoryPreferencesStore, ReadsFollowWritesAtOnce) {
  MemoryPreferencesStore s;
  s.SetInt("a", 1);
  s.SetString("a", "text");
  EXPECT_EQ(s.GetInt("a", 5), 5);  // a text is not a number
  EXPECT_EQ(s.GetString("a"), "text");
  EXPECT_TRUE(s.Save());
  EXPECT_FALSE(s.dirty());
}

}  // namespace
