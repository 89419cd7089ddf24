// A store that is locked, read-only or on a full disk keeps the player's progress: it is never
// moved aside, what it holds is shown, and it is written again as soon as it can be.
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <sstream>

#include <gtest/gtest.h>

#include "engine/base/log.h"
#include "engine/storage/sqlite_preferences_store.h"
#include "support/engine_fixture.h"

namespace {

namespace fs = std::filesystem;
using eng::Log;
using eng::SqlitePreferencesStore;
using Access = SqlitePreferencesStore::Access;
using testing_support::TempDir;

constexpr eng::SqliteStoreOptions kQuick{.busyTimeoutMs = 50};

std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

int FilesNamed(const fs::path& dir, const std::string& fragment) {
  int n = 0;
  for (auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().find(fragment) != std::string::npos) ++n;
  return n;
}

size_t StoreLogLines() {
  size_t n = 0;
  for (const auto& l : Log::Lines())
    if (l.level >= eng::LogLevel::Warn && l.text.find("preferences store") != std::string::npos) ++n;
  return n;
}

// A store as the game leaves it: WAL mode, closed, everything in the main file.
void MakeWalStore(const fs::path& file) {
  auto s = SqlitePreferencesStore::Open(file);
  s->SetInt("c1-7", 5);
  s->SetString("ICLOUD_SAVES_KEY", "c1-7#5$");
  ASSERT_TRUE(s->Save());
}

// A store made by something that left it in rollback-journal mode.
void MakeRollbackStore(const fs::path& file) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db,
                         "PRAGMA journal_mode=DELETE;"
                         "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, ival INTEGER, sval TEXT);"
                         "INSERT INTO prefs VALUES ('c1-7', 5, NULL), ('ICLOUD_SAVES_KEY', NULL, 'c1-7#5$');",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
}

// Runs `body` in a child process and returns what it found wrong ("" when nothing).
std::string InChild(const std::function<std::string()>& body) {
  int fds[2];
  if (pipe(fds) != 0) return "no pipe";
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    std::string answer = body();
    ssize_t w = write(fds[1], answer.data(), answer.size());
    _exit(w == static_cast<ssize_t>(answer.size()) ? 0 : 3);
  }
  close(fds[1]);
  std::string answer;
  char buf[512];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) answer.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) answer += " (the child ended with status " + std::to_string(status) + ")";
  return answer;
}

// What the child checks of a store it opened: progress shown, a save refused, the file unchanged.
std::string ShownButNotWritten(const fs::path& file, Access expected) {
  std::string before = Bytes(file);
  Log::ClearMemory();
  auto s = SqlitePreferencesStore::Open(file, kQuick);
  if (s->access() != expected) return "access " + std::to_string(static_cast<int>(s->access()));
  if (s->GetInt("c1-7") != 5) return "the progress is not shown";
  if (s->GetString("ICLOUD_SAVES_KEY") != "c1-7#5$") return "the dictionary text is not shown";
  s->SetInt("c1-8", 1);
  s->Save();
  s->Save();
  if (Bytes(file) != before) return "the file changed";
  if (FilesNamed(file.parent_path(), "corrupt") != 0) return "the file was moved aside";
  if (StoreLogLines() != 1) return std::to_string(StoreLogLines()) + " log lines instead of one";
  return "";
}

TEST(SqliteStoreFaults, AStoreHeldByAnotherProgramIsReadAndNeverReplaced) {
  struct Case {
    const char* name;
    void (*make)(const fs::path&);
    const char* lock;
  };
  const Case cases[] = {
      // No reader gets past this lock: the store is read from the file as it stands.
      {"exclusive lock on a WAL store", MakeWalStore, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;"},
      // Readers pass, but the switch to WAL mode must wait for the writer.
      {"writer on a rollback-journal store", MakeRollbackStore, "BEGIN IMMEDIATE;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    fs::path file = dir.path() / "prefs.sqlite";
    c.make(file);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, c.lock, nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(ShownButNotWritten(file, Access::ReadOnly), "");
    EXPECT_TRUE(Log::Contains("is held by another program"));
    sqlite3_close(other);

    auto again = SqlitePreferencesStore::Open(file, kQuick);
    EXPECT_EQ(again->access(), Access::Writable);
    EXPECT_EQ(again->GetInt("c1-7"), 5);
    EXPECT_FALSE(again->HasKey("c1-8"));
  }
}

TEST(SqliteStoreFaults, AReadOnlyFolderOrFileIsReadAndRunsWithoutSaving) {
  struct Case {
    const char* name;
    void (*make)(const fs::path&);
    mode_t folderMode, fileMode;
  };
  const Case cases[] = {
      {"read-only data folder", MakeWalStore, 0555, 0644},
      {"read-only store in rollback-journal mode", MakeRollbackStore, 0777, 0444},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    fs::path folder = dir.path() / "data";
    fs::create_directories(folder);
    fs::path file = folder / "prefs.sqlite";
    c.make(file);
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    ASSERT_EQ(chmod(file.c_str(), c.fileMode), 0);
    ASSERT_EQ(chmod(folder.c_str(), c.folderMode), 0);
    const uid_t nobody = 65534;
    // The kernel does not hold root to permission bits: as root, the reader drops to an
    // ordinary user that owns the store file.
    if (geteuid() == 0) {
      ASSERT_EQ(chown(file.c_str(), nobody, nobody), 0);
    }
    EXPECT_EQ(InChild([&] {
                if (geteuid() == 0 && (setgid(nobody) != 0 || setuid(nobody) != 0)) return std::string("cannot drop root");
                std::string problem = ShownButNotWritten(file, Access::ReadOnly);
                if (problem.empty() && !Log::Contains("cannot be written")) problem = "no log line says why";
                return problem;
              }),
              "");
    chmod(folder.c_str(), 0755);
  }
}

// A file size limit makes the system refuse to grow files, as a full disk does.
void LimitFileSize(rlim_t bytes) {
  rlimit limit{};
  getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = bytes;
  setrlimit(RLIMIT_FSIZE, &limit);
}

TEST(SqliteStoreFaults, AFullDiskKeepsTheFileAndTheProgressAndTheNextSaveWritesIt) {
  for (bool fullAtOpen : {true, false}) {
    SCOPED_TRACE(fullAtOpen ? "full from the start" : "full after the start");
    TempDir dir;
    fs::path file = dir.path() / "prefs.sqlite";
    MakeWalStore(file);
    EXPECT_EQ(InChild([&]() -> std::string {
                signal(SIGXFSZ, SIG_IGN);
                Log::ClearMemory();
                if (fullAtOpen) LimitFileSize(1);
                auto s = SqlitePreferencesStore::Open(file, kQuick);
                if (s->GetInt("c1-7") != 5) return "the progress is not shown";
                if (s->access() != (fullAtOpen ? Access::Retrying : Access::Writable)) return "unexpected access";
                LimitFileSize(1);
                s->SetInt("c1-8", 1);
                if (s->Save() || s->Save()) return "a save on a full disk succeeded";
                if (!s->dirty()) return "the change was dropped";
                if (Log::Count("preferences store: saved again") != 0 || StoreLogLines() != (fullAtOpen ? 2u : 1u))
                  return std::to_string(StoreLogLines()) + " log lines for the failures";
                LimitFileSize(RLIM_INFINITY);
                if (!s->Save()) return "the save after the disk had room failed";
                return "";
              }),
              "");
    EXPECT_EQ(FilesNamed(dir.path(), "corrupt"), 0);
    auto again = SqlitePreferencesStore::Open(file);
    EXPECT_EQ(again->GetInt("c1-7"), 5);
    EXPECT_EQ(again->GetInt("c1-8"), 1);
  }
}

}  // namespace
