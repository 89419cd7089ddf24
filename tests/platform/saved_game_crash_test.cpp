// A commit killed at any moment leaves the previous saved game, or the new one, whole.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/log.h"
#include "engine/scene/engine.h"
#include "platform/atomic_file.h"
#include "platform/local_game_service.h"
#include "platform/saved_game_folder.h"
#include "support/engine_fixture.h"

namespace {

using namespace platform;
namespace fs = std::filesystem;

// The payload of revision r: its own number, then a body whose length changes from one
// revision to the next, so that a mix of two revisions cannot pass for either.
std::string PayloadFor(uint64_t r, size_t base) {
  std::string head = "rev#" + std::to_string(r) + "$";
  return head + std::string(base + (r % 7) * 4096, static_cast<char>('a' + r % 26));
}

// A folder in memory when the machine has one: flushing costs nothing there, so writing is most
// of each commit and the kills land in the middle of writes.
class CrashFolder {
 public:
  CrashFolder() {
    std::error_code ec;
    fs::path shm = "/dev/shm";
    if (fs::is_directory(shm, ec) && ::access(shm.c_str(), W_OK) == 0) {
      path_ = shm / ("tc-crash-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
      if (fs::create_directories(path_, ec) && !ec) return;
    }
    path_ = fallback_.path();
  }
  ~CrashFolder() {
    std::error_code ec;
    if (path_ != fallback_.path()) fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  static inline int counter_ = 0;
  testing_support::TempDir fallback_;
  fs::path path_;
};

// Forks a child that runs `commitLoop` (which writes one byte to the pipe per finished commit
// and never returns), lets it finish a few commits while timing them, kills it at a random
// moment of the next one, and returns how many commits it reported.
int RunAndKill(const std::function<void(int reportFd)>& commitLoop, std::mt19937& rng) {
  int fds[2];
  if (::pipe(fds) != 0) return -1;
  std::fflush(nullptr);
  pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    ::close(fds[0]);
    eng::Log::SetStderrLevel(eng::LogLevel::Error);
    commitLoop(fds[1]);
    ::_exit(7);
  }
  ::close(fds[1]);
  int wait = std::uniform_int_distribution<int>(2, 4)(rng);
  int seen = 0;
  char b;
  auto last = std::chrono::steady_clock::now();
  std::chrono::nanoseconds cycle{0};
  while (seen < wait && ::read(fds[0], &b, 1) == 1) {
    ++seen;
    auto now = std::chrono::steady_clock::now();
    cycle = now - last;
    last = now;
  }
  // The moment of the kill is what is random here: a point anywhere in the next commit.
  std::this_thread::sleep_for(std::chrono::nanoseconds(
      std::uniform_int_distribution<long long>(0, static_cast<long long>(cycle.count()))(rng)));
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  while (::read(fds[0], &b, 1) == 1) ++seen;  // reports written before the kill landed
  ::close(fds[0]);
  EXPECT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself with " << WEXITSTATUS(status);
  return seen;
}

void Report(int fd) {
  char one = 1;
  if (::write(fd, &one, 1) != 1) ::_exit(5);
}

// After each kill the saved game is the last reported commit, or the one whose report the kill
// cut off, and it reads back whole.
void ExpectWhole(const SavedGameFolder& folder, uint64_t& committed, size_t base, int round) {
  SavedGameFile file;
  std::string problem;
  ASSERT_EQ(folder.Read("qbxsave", file, &problem), SavedGameFolder::ReadResult::Ok) << "round " << round << ": " << problem;
  EXPECT_GE(file.revision, committed) << "round " << round;
  EXPECT_LE(file.revision, committed + 1) << "round " << round;
  EXPECT_EQ(std::string(file.data.begin(), file.data.end()), PayloadFor(file.revision, base)) << "round " << round;
  committed = file.revision;
}

TEST(SavedGameCrash, AWriteKilledHalfWayLeavesTheSavedGameWhole) {
  CrashFolder dir;
  SavedGameFolder folder(dir.path());
  constexpr size_t kBase = 512u << 10;
  std::mt19937 rng(20240610);
  uint64_t committed = 0;
  for (int round = 0; round < 12; ++round) {
    int seen = RunAndKill(
        [&](int fd) {
          // The files of the next revisions are made first, so that the loop only writes.
          SavedGameFile last;
          folder.Read("qbxsave", last, nullptr);
          std::vector<std::string> texts;
          for (uint64_t r = last.revision + 1; r <= last.revision + 6; ++r) {
            std::string payload = PayloadFor(r, kBase);
            texts.push_back(EncodeSavedGameFile({r, 0, "Saved game at now", {payload.begin(), payload.end()}}));
          }
          for (const std::string& text : texts) {
            if (!WriteFileAtomically(folder.FileFor("qbxsave"), text, nullptr)) ::_exit(4);
            Report(fd);
          }
          for (;;) ::pause();  // all written: wait for the kill
        },
        rng);
    ASSERT_GE(seen, 0);
    committed += static_cast<uint64_t>(seen);
    ExpectWhole(folder, committed, kBase, round);
  }
}

// The same through the game service, open and commit as the game does them; the killed
// writers' temporary files go at the next open.
TEST(SavedGameCrash, ACommitKilledHalfWayLeavesTheSavedGameWhole) {
  CrashFolder dir;
  SavedGameFolder folder(dir.path() / "cloud");
  constexpr size_t kBase = 256u << 10;
  std::mt19937 rng(7);
  uint64_t committed = 0;
  for (int round = 0; round < 8; ++round) {
    int seen = RunAndKill(
        [&](int fd) {
          eng::Engine engine({.headless = true});
          LocalGameService service(dir.path());
          service.Configure({});
          service.SignIn(nullptr);
          engine.RunFrames(1);
          for (;;) {
            std::optional<SavedGameMetadata> opened;
            service.OpenSavedGame("qbxsave", DataSource::CacheOrNetwork, ConflictResolution::KeepOriginal,
                                  [&](bool ok, const SavedGameMetadata& m) {
                                    if (ok) opened = m;
                                  });
            engine.RunFrames(1);
            if (!opened) ::_exit(3);
            bool done = false;
            std::string payload = PayloadFor(opened->revision + 1, kBase);
            service.CommitSavedGame(*opened, "Saved game at now", {payload.begin(), payload.end()},
                                    [&](bool ok, const SavedGameMetadata&) { done = ok; });
            engine.RunFrames(1);
            if (!done) ::_exit(4);
            Report(fd);
          }
        },
        rng);
    ASSERT_GE(seen, 0);
    committed += static_cast<uint64_t>(seen);
    ExpectWhole(folder, committed, kBase, round);
  }
  eng::Engine engine({.headless = true});
  LocalGameService service(dir.path());
  service.Configure({});
  service.SignIn(nullptr);
  engine.RunFrames(1);
  service.OpenSavedGame("qbxsave", DataSource::CacheOrNetwork, ConflictResolution::KeepOriginal, nullptr);
  engine.RunFrames(1);
  for (auto& e : fs::directory_iterator(dir.path() / "cloud"))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

}  // namespace
