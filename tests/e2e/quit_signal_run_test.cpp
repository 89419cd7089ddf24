// SIGTERM and SIGINT end a headless run as a normal quit (its report written, its store saved),
// however it was started: with the signal blocked or ignored by whatever started it, as shells
// and job runners leave them.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/engine_fixture.h"

namespace {

using testing_support::TempDir;

enum class Inherited { Default, Blocked, Ignored };

// Starts the game in a child whose signal `sig` is left as `inherited`.
pid_t StartGame(const std::vector<std::string>& args, int sig, Inherited inherited) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = ::fork();
  if (pid != 0) return pid;
  // The child: only calls that are safe between fork and exec.
  int devnull = ::open("/dev/null", O_WRONLY);
  ::dup2(devnull, 1);
  ::dup2(devnull, 2);
  if (inherited == Inherited::Ignored) ::signal(sig, SIG_IGN);
  if (inherited == Inherited::Blocked) {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    ::sigprocmask(SIG_BLOCK, &set, nullptr);
  }
  ::execv(argv[0], argv.data());
  ::_exit(127);
}

TEST(QuitSignal, ASignalEndsAHeadlessRunWithItsReportAndStore) {
  struct Case {
    int sig;
    Inherited inherited;
    const char* what;
  };
  const Case cases[] = {
      {SIGTERM, Inherited::Default, "SIGTERM"},
      {SIGTERM, Inherited::Blocked, "SIGTERM, blocked by the parent"},
      {SIGINT, Inherited::Ignored, "SIGINT, ignored by the parent"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    dir.Write("content/project.json", "{}");
    auto scene = dir.Write("scene.json", R"({"scene": "plain", "objects": [{"name": "thing"}]})");
    // The run's first report goes into a FIFO: reading it waits until the game is running.
    auto started = dir.path() / "started";
    ASSERT_EQ(::mkfifo(started.c_str(), 0600), 0);
    auto report = dir.path() / "report.json";
    constexpr double kRunFor = 3600;
    pid_t pid = StartGame({std::string(TC_BIN_DIR) + "/tumbo-critters", "--headless", "--content",
                           (dir.path() / "content").string(), "--data-dir", (dir.path() / "data").string(),
                           "--scene-file", scene.string(), "--seconds", std::to_string(kRunFor), "--report-at",
                           "0:" + started.string(), "--report", report.string()},
                          c.sig, c.inherited);
    ASSERT_GT(pid, 0);
    {
      std::ifstream first(started);
      std::string text((std::istreambuf_iterator<char>(first)), std::istreambuf_iterator<char>());
      EXPECT_FALSE(text.empty()) << c.what;
    }
    ASSERT_EQ(::kill(pid, c.sig), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.what << ": status " << status;
    std::ifstream in(report);
    auto r = nlohmann::json::parse(in, nullptr, false);
    ASSERT_TRUE(r.is_object()) << c.what << ": the report is written";
    EXPECT_LT(r["time"].get<double>(), kRunFor / 2) << c.what << ": the run ended on the signal";
    bool logged = false;
    for (const auto& line : r["log"]) logged |= line.get<std::string>().find("quitting on signal") != std::string::npos;
    EXPECT_TRUE(logged) << c.what;
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "data" / "prefs.sqlite")) << c.what;
  }
}

}  // namespace
