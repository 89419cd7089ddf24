#include "app/game_app.h"

#include <SDL_hints.h>

#include <cstring>
#include <fstream>

#include "app/app_hooks.h"
#include "engine/base/log.h"
#include "engine/base/quit_signal.h"
#include "engine/base/rng.h"
#include "engine/base/utf8.h"
#include "engine/input/scripted_input.h"
#include "engine/render/device_facts.h"
#include "engine/storage/sqlite_preferences_store.h"

namespace app {

namespace {
ScreenshotFn& Screenshot() {
  static ScreenshotFn fn;
  return fn;
}

bool WriteJson(const std::filesystem::path& file, const nlohmann::json& doc) {
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  std::ofstream out(file);
  if (!out) {
    eng::Log::Error("cannot write the report ", file.string());
    return false;
  }
  out << eng::DumpJson(doc, 2) << '\n';
  return static_cast<bool>(out);
}
}  // namespace

// A headless run without --frames or --seconds ends by itself: once every timed screenshot and
// report is written and the input script has played out (with time for what it set going to
// finish), or after a while when it was given nothing to do.
class HeadlessEnd {
 public:
  static constexpr double kSettleAfterInput = 15;  // seconds of play after the last scripted event
  static constexpr double kIdleRun = 30;

  HeadlessEnd(const Options& o, eng::Engine& engine) : engine_(engine) {
    active_ = o.headless && !o.frames && !o.seconds;
    hasRequests_ = !o.screenshots.empty() || !o.reportsAt.empty();
    hasInput_ = !o.inputFile.empty();
  }
  bool Reached(bool requestsDone) {
    if (!active_) return false;
    double now = engine_.time().playTime;
    bool inputDone = true;
    if (hasInput_) {
      bool finished = true;
      for (auto& s : engine_.inputSources()) finished = finished && s->finished();
      if (finished && inputFinishedAt_ < 0) inputFinishedAt_ = now;
      inputDone = finished && now >= inputFinishedAt_ + kSettleAfterInput;
    }
    if (!hasInput_ && !hasRequests_) return now >= kIdleRun;
    return requestsDone && inputDone;
  }

 private:
  eng::Engine& engine_;
  bool active_ = false, hasRequests_ = false, hasInput_ = false;
  double inputFinishedAt_ = -1;
};

void SetScreenshotFunction(ScreenshotFn fn) { Screenshot() = std::move(fn); }

int RunGame(const Options& o, const std::filesystem::path& argv0) {
  std::filesystem::path dataDir = o.dataDir.empty() ? DefaultDataDir() : o.dataDir;
  std::filesystem::path content = o.contentDir.empty() ? DefaultContentDir(argv0) : o.contentDir;
  std::error_code ec;
  std::filesystem::create_directories(dataDir, ec);
  if (ec) {
    eng::Log::Error("cannot create the data folder ", dataDir.string(), ": ", ec.message());
    return 1;
  }
  eng::Log::OpenFile(dataDir / "logs" / "last.log");
  if (!std::filesystem::is_regular_file(content / "project.json", ec)) {
    eng::Log::Error("no game content in ", content.string(), " (build it, or pass --content DIR)");
    // A folder named on the command line is a usage error; a missing default is a broken install.
    return o.contentDir.empty() ? 1 : 2;
  }
  eng::Rng::ResetGlobal(o.seed);
  // Before anything starts a thread or SDL: a kill or Ctrl-C is a quit, whatever the shell left.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  eng::InstallQuitSignalHandlers();

  eng::Engine engine({.headless = o.headless, .contentRoot = content});
  engine.screen().width = o.windowWidth;
  engine.screen().height = o.windowHeight;
  engine.SetPrefs(eng::SqlitePreferencesStore::Open(dataDir / "prefs.sqlite"));

  AppContext ctx{engine, o, dataDir, {}};
  RunHooks(ctx);
  auto endEarly = [&](int status) {
    for (auto it = ctx.atExit.rbegin(); it != ctx.atExit.rend(); ++it) (*it)();
    return status;
  };

  // Larger pictures than the renderer can hold crash it: such a window is refused.
  int largest = eng::DeviceFacts::Get().maxTextureSize;
  if (o.windowWidth > largest || o.windowHeight > largest) {
    eng::Log::Error("--window ", o.windowWidth, "x", o.windowHeight, " is larger than the renderer can draw (",
                    largest, " pixels a side)");
    return endEarly(2);
  }

  if (!o.inputFile.empty()) {
    try {
      engine.AddInputSource(eng::ScriptedInput::FromFile(o.inputFile.string()));
    } catch (const std::exception& e) {
      eng::Log::Error(e.what());
      return endEarly(2);
    }
  }

  // A scene file that cannot be read or built is the caller's mistake: the run stops there.
  std::shared_ptr<eng::AsyncLoad> sceneFileLoad;
  if (!o.sceneFile.empty()) sceneFileLoad = engine.scenes().LoadSceneFile(o.sceneFile);
  else if (!o.scene.empty()) engine.scenes().LoadScene(o.scene);
  else engine.scenes().LoadScene(0);

  // Reports and screenshots at game-time moments, each once.
  auto shots = o.screenshots;
  auto reports = o.reportsAt;
  engine.AddFrameObserver([&] {
    double t = engine.time().time;
    for (auto it = shots.begin(); it != shots.end();) {
      if (t + 1e-9 >= it->time) {
        if (!Screenshot()) eng::Log::Warn("no renderer: screenshot ", it->file.string(), " not taken");
        else if (!Screenshot()(it->file)) eng::Log::Error("screenshot ", it->file.string(), " failed");
        it = shots.erase(it);
      } else {
        ++it;
      }
    }
    for (auto it = reports.begin(); it != reports.end();) {
      if (t + 1e-9 >= it->time) {
        WriteJson(it->file, engine.BuildReport());
        it = reports.erase(it);
      } else {
        ++it;
      }
    }
  });

  HeadlessEnd end(o, engine);
  while (!engine.quitRequested()) {
    if (int sig = eng::QuitSignalReceived()) {
      eng::Log::Info("quitting on signal ", sig, " (", strsignal(sig), ")");
      break;
    }
    if (o.frames && engine.time().frameCount >= *o.frames) break;
    // On the clock the input script runs on, so that a run planned for a script lasts long enough.
    if (o.seconds && engine.time().playTime + 1e-9 >= *o.seconds) break;
    if (end.Reached(shots.empty() && reports.empty())) break;
    engine.Frame();
    if (sceneFileLoad && sceneFileLoad->isDone) {
      if (sceneFileLoad->failed) return endEarly(2);
      sceneFileLoad.reset();
    }
  }

  int status = 0;
  if (!o.report.empty() && !WriteJson(o.report, engine.BuildReport())) status = 1;
  engine.prefs().SaveWaiting();
  return endEarly(status);
}

}  // namespace app
