#pragma once
// The running engine: the objects, clocks, scheduler, routines, tweens, input, scenes, content
// and store, and the frame loop that drives them in a fixed order:
//   1 input (and interface pointer events)   2 scene swap   3 Start   4 fixed physics steps
//   5 Update   6 delayed calls, routines, tweens   7 LateUpdate   8 draw, end-of-frame routines
//   9 deferred destruction
// One engine exists at a time; Engine::Get() reaches it. Tests make their own, headless.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/input/input.h"
#include "engine/input/input_source.h"
#include "engine/render/screen.h"
#include "engine/resources/resources.h"
#include "engine/scene/engine_system.h"
#include "engine/scene/frame_rate.h"
#include "engine/scene/project_settings.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/world.h"
#include "engine/storage/preferences_store.h"
#include "engine/time/clock.h"
#include "engine/time/routine.h"
#include "engine/time/scheduler.h"
#include "engine/time/time.h"
#include "engine/time/tween.h"

namespace eng {

struct EngineOptions {
  bool headless = true;
  std::filesystem::path contentRoot;  // empty: no content (tests that build objects by hand)
};

class Engine {
 public:
  explicit Engine(EngineOptions options = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine& Get();
  static Engine* TryGet();

  World& world() { return *world_; }
  Scheduler& scheduler() { return scheduler_; }
  RoutineRunner& routines() { return routines_; }
  Tweens& tweens() { return tweens_; }
  TimeState& time() { return time_; }
  SceneManager& scenes() { return scenes_; }
  InputState& input() { return input_; }
  Resources& resources() { return resources_; }
  ProjectSettings& project() { return project_; }
  ScreenState& screen() { return screen_; }
  const FrameRateMeter& frameRate() const { return frameRate_; }
  const EngineOptions& options() const { return options_; }

  PreferencesStore& prefs() { return *prefs_; }
  void SetPrefs(std::unique_ptr<PreferencesStore> store) { prefs_ = std::move(store); }

  void SetClock(std::unique_ptr<FrameClock> clock) { clock_ = std::move(clock); }
  FrameClock& clock() { return *clock_; }
  void AddInputSource(std::unique_ptr<InputSource> source) { sources_.push_back(std::move(source)); }
  const std::vector<std::unique_ptr<InputSource>>& inputSources() const { return sources_; }
  // Events for the next frame, as if a source had given them.
  void InjectInput(const InputEvent& e) { injected_.push_back(e); }

  template <class S> S* GetSystem() const {
    for (auto& s : systems_)
      if (auto* t = dynamic_cast<S*>(s.get())) return t;
    return nullptr;
  }
  template <class S> S& AddSystem(std::unique_ptr<S> system) {
    S& ref = *system;
    systems_.push_back(std::move(system));
    return ref;
  }

  // Reads content/project.json from the content root; errors are logged, defaults stay.
  bool LoadProjectSettings();

  // One frame, in the documented order.
  void Frame();
  void RunFrames(int frames);
  // Runs frames until `seconds` of real time have passed on the engine's clock.
  void RunSeconds(double seconds);

  // Called after each frame (reports and screenshots at given moments, test probes).
  int AddFrameObserver(std::function<void()> fn);
  void RemoveFrameObserver(int id);

  void Quit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }
  // The application went to the background (true) or came back (false).
  void SendApplicationPause(bool paused);
  bool focused() const { return focused_; }

  // Sections of the run report: each fills one key of the JSON object.
  using ReportSection = std::function<nlohmann::json()>;
  void SetReportSection(const std::string& key, ReportSection section);
  nlohmann::json BuildReport();

 private:
  void HandleWindowEvent(const InputEvent& e);
  void PaceFrame(std::chrono::steady_clock::time_point frameStart);

  EngineOptions options_;
  std::unique_ptr<World> world_;
  Scheduler scheduler_;
  RoutineRunner routines_;
  Tweens tweens_;
  TimeState time_;
  SceneManager scenes_;
  InputState input_;
  Resources resources_;
  ProjectSettings project_;
  ScreenState screen_;
  FrameRateMeter frameRate_;
  std::unique_ptr<PreferencesStore> prefs_;
  std::unique_ptr<FrameClock> clock_;
  std::vector<std::unique_ptr<InputSource>> sources_;
  std::vector<InputEvent> injected_;
  std::vector<InputEvent> frameEvents_, windowEvents_;
  std::vector<std::unique_ptr<EngineSystem>> systems_;
  std::vector<std::pair<int, std::function<void()>>> observers_;
  std::vector<std::pair<int, std::function<void()>>> runningObservers_;
  int nextObserver_ = 1;
  std::vector<std::pair<std::string, ReportSection>> reportSections_;
  double fixedAccumulator_ = 0;
  std::chrono::steady_clock::time_point nextFrameDue_{};
  bool quitRequested_ = false;
  bool focused_ = true;
  Engine* previous_ = nullptr;
};

}  // namespace eng
