// The real game binary in a real window: an X server of its own (Xvfb), real mouse events
// (xdotool), the way a player goes: main menu -> play -> room 1 -> level 1-1 -> a drag and release
// that wins it -> the win panel -> next level -> pause -> back to the levels. The game writes a
// report every quarter second of game time; the test reads the latest one to see where the game
// is and where its buttons are, and checks the last report and a screenshot of the level list.
// Skipped, with a message, where Xvfb or xdotool cannot run.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/render/texture.h"
#include "support/engine_fixture.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using testing_support::TempDir;

constexpr int kWidth = 1280, kHeight = 720;
constexpr double kReportEvery = 0.25;  // seconds of game time
constexpr double kLastReport = 150;
constexpr double kShotEvery = 2;

// A child process with extra environment variables; its pid, or -1.
pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env, const fs::path& output = {}) {
  std::vector<std::string> envStrings;
  for (char** e = environ; *e; ++e) {
    std::string var = *e;
    bool replaced = false;
    for (const auto& o : env) replaced = replaced || var.rfind(o.substr(0, o.find('=') + 1), 0) == 0;
    if (!replaced) envStrings.push_back(var);
  }
  envStrings.insert(envStrings.end(), env.begin(), env.end());
  std::vector<char*> argv, envp;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const auto& e : envStrings) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  std::string out = output.empty() ? std::string("/dev/null") : output.string();
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

// Runs a command to its end; its exit status, or -1.
int RunCommand(const std::vector<std::string>& args, const std::vector<std::string>& env) {
  pid_t pid = Spawn(args, env);
  if (pid < 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) < 0) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool Exited(pid_t pid) {
  int status = 0;
  return waitpid(pid, &status, WNOHANG) == pid;
}

void Stop(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  for (int i = 0; i < 100; ++i) {
    if (Exited(pid)) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

class WindowTest : public ::testing::Test {
 protected:
  void TearDown() override {
    Stop(game_);
    Stop(xvfb_);
  }

  // An X server on a display number nobody uses; false when none could be started.
  bool StartX() {
    for (int n = 90 + getpid() % 50, tries = 0; tries < 20; ++n, ++tries) {
      if (fs::exists("/tmp/.X11-unix/X" + std::to_string(n)) || fs::exists("/tmp/.X" + std::to_string(n) + "-lock")) continue;
      display_ = ":" + std::to_string(n);
      xvfb_ = Spawn({"Xvfb", display_, "-screen", "0", std::to_string(kWidth) + "x" + std::to_string(kHeight) + "x24",
                     "-nolisten", "tcp"},
                    {});
      if (xvfb_ < 0) return false;
      for (int i = 0; i < 100; ++i) {
        if (Exited(xvfb_)) break;
        if (RunCommand({"xdotool", "getdisplaygeometry"}, {"DISPLAY=" + display_}) == 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      Stop(xvfb_);
      xvfb_ = -1;
    }
    return false;
  }

  void StartGame() {
    std::vector<std::string> args = {std::string(TC_BIN_DIR) + "/tumbo-critters", "--audio", "null", "--content",
                                      TC_CONTENT_DIR, "--data-dir", (dir_.path() / "data").string(), "--window",
                                      std::to_string(kWidth) + "x" + std::to_string(kHeight), "--seconds", "240",
                                      "--report", Final().string()};
    for (int i = 1; i * kReportEvery <= kLastReport; ++i) {
      args.push_back("--report-at");
      args.push_back(std::to_string(i * kReportEvery) + ":" + ReportFile(i).string());
    }
    for (int i = 1; i * kShotEvery <= kLastReport; ++i) {
      args.push_back("--screenshot-at");
      args.push_back(std::to_string(i * kShotEvery) + ":" + ShotFile(i).string());
    }
    game_ = Spawn(args, {"DISPLAY=" + display_, "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy"}, dir_.path() / "game.log");
    ASSERT_GT(game_, 0);
  }

  fs::path ReportFile(int i) const { return dir_.path() / ("report-" + std::to_string(i) + ".json"); }
  fs::path ShotFile(int i) const { return dir_.path() / ("shot-" + std::to_string(i) + ".png"); }
  fs::path Final() const { return dir_.path() / "final.json"; }

  // The newest whole report the game has written.
  nlohmann::json Latest() {
    while (fs::exists(ReportFile(next_ + 1))) ++next_;
    for (int i = next_ + 1; i >= std::max(1, next_ - 1); --i) {
      std::ifstream in(ReportFile(i));
      if (!in) continue;
      auto j = nlohmann::json::parse(in, nullptr, false);
      if (!j.is_discarded() && j.is_object()) {
        next_ = std::max(next_, i);
        return j;
      }
    }
    return nullptr;
  }

  // Waits (real time) for a report that satisfies `ok`; that report, or null after `seconds`.
  template <class F> nlohmann::json WaitFor(F ok, double seconds, const char* what) {
    auto end = Clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
    while (Clock::now() < end) {
      if (Exited(game_)) {
        game_ = -1;
        ADD_FAILURE() << "the game ended while waiting for " << what;
        return nullptr;
      }
      nlohmann::json r = Latest();
      if (r.is_object() && ok(r)) return r;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ADD_FAILURE() << "timed out waiting for " << what << "; last report: "
                  << (Latest().is_object() ? Latest().value("activeScene", "?") + " " + Latest().value("gameState", "?") : "none");
    return nullptr;
  }

  static bool In(const nlohmann::json& r, const std::string& scene, const std::string& state = "") {
    return r.value("activeScene", "") == scene && (state.empty() || r.value("gameState", "") == state);
  }

  // The centre of a clickable element of a report, in window pixels.
  static std::optional<std::pair<int, int>> Element(const nlohmann::json& r, const std::string& name, bool mustBeLive = true) {
    for (const auto& e : r.value("ui", nlohmann::json::array()))
      if (e.value("name", "") == name && (!mustBeLive || e.value("interactable", true))) {
        const auto& rect = e["rect"];
        return std::make_pair(static_cast<int>(rect[0].get<double>() + rect[2].get<double>() / 2),
                              static_cast<int>(rect[1].get<double>() + rect[3].get<double>() / 2));
      }
    return std::nullopt;
  }

  // A world point to window pixels through the report's camera.
  static std::pair<int, int> WorldToWindow(const nlohmann::json& r, double x, double y) {
    const auto& cam = r["camera"];
    double size = cam["orthographicSize"].get<double>();
    double px = kHeight / (2 * size);
    return {static_cast<int>(std::lround(kWidth / 2.0 + (x - cam["position"][0].get<double>()) * px)),
            static_cast<int>(std::lround(kHeight / 2.0 - (y - cam["position"][1].get<double>()) * px))};
  }

  bool X(const std::vector<std::string>& commands) {
    std::vector<std::string> args = {"xdotool"};
    args.insert(args.end(), commands.begin(), commands.end());
    return RunCommand(args, {"DISPLAY=" + display_}) == 0;
  }
  bool ClickAt(int x, int y) {
    return X({"mousemove", std::to_string(x), std::to_string(y), "sleep", "0.1", "click", "1"});
  }
  bool ClickElement(const nlohmann::json& r, const std::string& name) {
    auto at = Element(r, name);
    if (!at) {
      ADD_FAILURE() << "no live element " << name << " on " << r.value("activeScene", "?");
      return false;
    }
    return ClickAt(at->first, at->second);
  }
  static void Pause(double seconds) { std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int>(seconds * 1000))); }

  TempDir dir_;
  std::string display_;
  pid_t xvfb_ = -1, game_ = -1;
  int next_ = 0;
};

TEST_F(WindowTest, APlayerGoesFromTheMenuThroughAWonLevelAndBackToTheLevels) {
  if (RunCommand({"xdotool", "--version"}, {}) != 0) GTEST_SKIP() << "xdotool is not installed: the window test is skipped";
  if (!StartX()) GTEST_SKIP() << "Xvfb cannot start here: the window test is skipped";
  StartGame();

  // The main menu: play.
  nlohmann::json r = WaitFor([](const auto& r) { return In(r, "_mainMenu", "MAIN_MENU") && Element(r, "PlayButton"); }, 60,
                             "the main menu");
  ASSERT_TRUE(r.is_object());
  Pause(0.5);
  ASSERT_TRUE(ClickElement(r, "PlayButton"));

  // The rooms: a tap on room 1's picture.
  r = WaitFor([](const auto& r) { return In(r, "_roomSelector", "ROOM_SELECTOR"); }, 30, "the room selector");
  ASSERT_TRUE(r.is_object());
  Pause(1.0);
  auto room = WorldToWindow(r, 0, 1);
  ASSERT_TRUE(ClickAt(room.first, room.second));

  // Room 1's levels: level 1.
  r = WaitFor([](const auto& r) { return In(r, "_levelSelector", "LEVEL_SELECTOR") && Element(r, "1"); }, 30,
              "the level selector");
  ASSERT_TRUE(r.is_object());
  Pause(1.0);
  ASSERT_TRUE(ClickElement(r, "1"));

  // Level 1-1: drag and release at the point that wins it with one bomb.
  r = WaitFor([](const auto& r) { return In(r, "1-1", "LEVEL"); }, 30, "level 1-1");
  ASSERT_TRUE(r.is_object());
  Pause(2.0);
  r = Latest();
  auto target = WorldToWindow(r, -4.87, -1.44);
  std::string tx = std::to_string(target.first), ty = std::to_string(target.second);
  ASSERT_TRUE(X({"mousemove", std::to_string(target.first + 40), std::to_string(target.second - 30), "sleep", "0.1",
                 "mousedown", "1", "sleep", "0.15", "mousemove", std::to_string(target.first + 20),
                 std::to_string(target.second - 15), "sleep", "0.15", "mousemove", tx, ty, "sleep", "0.2", "mouseup", "1"}));

  // The win panel: next.
  r = WaitFor([](const auto& r) { return In(r, "1-1") && Element(r, "NextLevelButton"); }, 40, "the win panel");
  ASSERT_TRUE(r.is_object());
  EXPECT_GE(r["store"].value("c1-1", 0), 2) << "the level is stored as passed";
  Pause(1.0);
  ASSERT_TRUE(ClickElement(Latest(), "NextLevelButton"));

  // Level 1-2: pause.
  r = WaitFor([](const auto& r) { return In(r, "1-2", "LEVEL") && Element(r, "PauseTouchArea"); }, 30, "level 1-2");
  ASSERT_TRUE(r.is_object());
  Pause(1.5);
  ASSERT_TRUE(ClickElement(Latest(), "PauseTouchArea"));
  // The game stands still now and writes no reports. The pause menu's "levels" button is where
  // its layout puts it (right of the board's lower row, on a 720-line window) once the menu has
  // slid in, which takes longer on a slow machine: the player taps it until the game moves on.
  Pause(1.0);
  int pausedAt = next_;
  for (int tries = 0; tries < 30 && next_ <= pausedAt + 1; ++tries) {
    ASSERT_TRUE(ClickAt(kWidth / 2 + 150, kHeight / 2 + 6 + 122));
    Pause(0.7);
    Latest();
  }

  // Back on the level list.
  r = WaitFor([](const auto& r) { return In(r, "_levelSelector", "LEVEL_SELECTOR"); }, 30, "the level list again");
  ASSERT_TRUE(r.is_object());
  double backAt = r.value("time", 0.0);
  // How smoothly the window ran: recorded for the benchmark table, held to no figure here.
  ASSERT_TRUE(r.contains("fps") && r["fps"].is_object());
  const double average = r["fps"].value("average", 0.0), slowest = r["fps"].value("slowestMs", 0.0);
  EXPECT_GT(average, 0);
  EXPECT_GT(slowest, 0);
  RecordProperty("fps_average", std::to_string(average));
  RecordProperty("fps_slowest_ms", std::to_string(slowest));
  std::cout << "window frame rate on the level list: " << average << " fps, slowest " << slowest << " ms\n";
  EXPECT_EQ(r["store"].value("currentLevelKey", 0), 2);
  EXPECT_GE(r["store"].value("c1-1", 0), 2);
  EXPECT_GE(r["store"].value("c1-2", 0), 1) << "the next level is open";

  // A screenshot taken on the level list: the picture is the game's, not an empty window.
  int shot = static_cast<int>(std::ceil((backAt + 0.5) / kShotEvery));
  fs::path png = ShotFile(shot);
  auto end = Clock::now() + std::chrono::seconds(20);
  while (!fs::exists(png) && Clock::now() < end) Pause(0.1);
  Pause(0.5);
  ASSERT_TRUE(fs::exists(png)) << png;
  auto picture = eng::Texture::FromPngFile(png);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width(), kWidth);
  EXPECT_EQ(picture->height(), kHeight);
  std::vector<uint32_t> seen;
  for (int y = 40; y < kHeight; y += 97)
    for (int x = 30; x < kWidth; x += 131) {
      uint32_t px = picture->PixelRgba(x, y);
      if (std::find(seen.begin(), seen.end(), px) == seen.end()) seen.push_back(px);
    }
  EXPECT_GT(seen.size(), 10u) << "the screenshot shows a drawn screen";
}

}  // namespace
