// A commit killed at any moment leaves the previous saved game, or the new one, whole.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "engine/base/log.h"
#include "engine/scene/engine.h"
#include "platform/local_game_service.h"
#include "platform/saved_game_folder.h"
#include "support/engine_fixture.h"

namespace {

using namespace platform;
namespace fs = std::filesystem;

// The payload of revision r: its own number, then a body whose length changes from one
// revision to the next, so a mix of two revisions cannot pass for either.
std::string PayloadFor(uint64_t r) {
  std::string head = "rev#" + std::to_string(r) + "$";
  return head + std::string(40000 + (r % 7) * 9000, static_cast<char>('a' + r % 26));
}

// The child: commits revision after revision through the game service, telling the parent (one
// byte a commit) as each is done, until it is killed.
[[noreturn]] void CommitForever(const fs::path& dataDir, int reportFd) {
  eng::Log::SetStderrLevel(eng::LogLevel::Error);
  eng::Engine engine({.headless = true});
  LocalGameService service(dataDir);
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
    std::string payload = PayloadFor(opened->revision + 1);
    service.CommitSavedGame(*opened, "Saved game at now", {payload.begin(), payload.end()},
                            [&](bool ok, const SavedGameMetadata&) { done = ok; });
    engine.RunFrames(1);
    if (!done) ::_exit(4);
    char one = 1;
    if (::write(reportFd, &one, 1) != 1) ::_exit(5);
  }
}

TEST(SavedGameCrash, ACommitKilledHalfWayLeavesTheSavedGameWhole) {
  testing_support::TempDir dir;
  SavedGameFolder folder(dir.path() / "cloud");
  std::mt19937 rng(20240610);
  uint64_t committed = 0;  // revisions the children reported done
  for (int round = 0; round < 12; ++round) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    std::fflush(nullptr);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(fds[0]);
      CommitForever(dir.path(), fds[1]);
    }
    ::close(fds[1]);
    // Let it finish a random number of commits, then kill it in the middle of the next one.
    int wait = std::uniform_int_distribution<int>(1, 4)(rng);
    int seen = 0;
    char b;
    while (seen < wait && ::read(fds[0], &b, 1) == 1) ++seen;
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    while (::read(fds[0], &b, 1) == 1) ++seen;  // reports written before the kill landed
    ::close(fds[0]);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself with " << WEXITSTATUS(status);
    committed += static_cast<uint64_t>(seen);

    SavedGameFile file;
    std::string problem;
    ASSERT_EQ(folder.Read("qbxsave", file, &problem), SavedGameFolder::ReadResult::Ok) << problem;
    // The file is the last reported commit, or the one whose report the kill cut off.
    EXPECT_GE(file.revision, committed);
    EXPECT_LE(file.revision, committed + 1);
    std::string data(file.data.begin(), file.data.end());
    EXPECT_EQ(data, PayloadFor(file.revision)) << "round " << round;
    committed = file.revision;
  }
  // The killed writers' temporary files go at the next open.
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
