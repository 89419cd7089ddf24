// From process start to the first frame of the main menu, headless: the game binary started on
// the built content with an existing player store, stopped after its second frame (the first
// scene's frame loads the main menu, the next one is the menu's first). Target: 300 ms.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

extern char** environ;

namespace {

namespace fs = std::filesystem;

fs::path GameBinary() {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return self.parent_path() / "tumbo-critters";
}

// Runs the game to the main menu's first frame; false when it could not run.
bool RunToMenu(const fs::path& data, const fs::path& report = {}) {
  std::vector<std::string> args = {GameBinary().string(), "--headless", "--audio", "null", "--content", TC_CONTENT_DIR,
                                    "--data-dir", data.string(), "--frames", "2"};
  if (!report.empty()) {
    args.push_back("--report");
    args.push_back(report.string());
  }
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", 1, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", 1, 0);
  pid_t pid = -1;
  int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_StartupToMainMenu(benchmark::State& state) {
  fs::path dir = fs::temp_directory_path() / ("tc-startup-bench-" + std::to_string(getpid()));
  fs::create_directories(dir);
  // The first start makes the player's store; the runs measured are the starts after it, and
  // the report says the run really ended on the main menu.
  fs::path report = dir / "report.json";
  if (!RunToMenu(dir / "data", report)) {
    state.SkipWithError("the game binary did not run");
    fs::remove_all(dir);
    return;
  }
  std::ifstream in(report);
  auto r = nlohmann::json::parse(in, nullptr, false);
  if (r.is_discarded() || r.value("activeScene", "") != "_mainMenu") {
    state.SkipWithError("the run did not end on the main menu");
    fs::remove_all(dir);
    return;
  }
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    bool ok = RunToMenu(dir / "data");
    auto end = std::chrono::steady_clock::now();
    if (!ok) {
      state.SkipWithError("the game binary failed");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_StartupToMainMenu)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
