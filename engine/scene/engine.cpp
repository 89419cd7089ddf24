#include "engine/scene/engine.h"

#include <cmath>
#include <fstream>
#include <thread>

#include "engine/base/log.h"

namespace eng {

namespace {
Engine* g_current = nullptr;
}

Engine::Engine(EngineOptions options) : options_(std::move(options)) {
  previous_ = g_current;
  g_current = this;
  world_ = std::make_unique<World>();
  prefs_ = std::make_unique<MemoryPreferencesStore>();
  if (options_.headless) clock_ = std::make_unique<FixedClock>();
  else clock_ = std::make_unique<WallClock>();
  if (!options_.contentRoot.empty()) {
    resources_.SetRoot(options_.contentRoot);
    LoadProjectSettings();
  }
}

Engine::~Engine() {
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->Shutdown();
  // Objects go while the systems they talk to (physics, audio) still exist.
  world_->DestroyAll();
  routines_.Clear();
  scheduler_.Clear();
  tweens_.Clear();
  world_.reset();
  systems_.clear();
  g_current = previous_;
}

Engine& Engine::Get() {
  if (!g_current) {
    Log::Error("the engine was used before it was created");
    std::abort();
  }
  return *g_current;
}

Engine* Engine::TryGet() { return g_current; }

bool Engine::LoadProjectSettings() {
  std::string err;
  auto doc = resources_.LoadJson("project.json", &err);
  if (!doc) {
    Log::Error(err);
    return false;
  }
  std::string problem = project_.Load(*doc, "project.json");
  if (!problem.empty()) {
    Log::Error(problem);
    return false;
  }
  return true;
}

void Engine::HandleWindowEvent(const InputEvent& e) {
  switch (e.type) {
    case InputEvent::Quit: Quit(); break;
    case InputEvent::FocusLost:
      if (focused_) {
        focused_ = false;
        SendApplicationPause(true);
      }
      break;
    case InputEvent::FocusGained:
      if (!focused_) {
        focused_ = true;
        SendApplicationPause(false);
      }
      break;
    case InputEvent::Resized:
      if (e.width > 0 && e.height > 0) {
        screen_.width = e.width;
        screen_.height = e.height;
      }
      break;
    default: break;
  }
}

void Engine::SendApplicationPause(bool paused) {
  world_->ForEachLiveComponent([paused](Component& c) { c.OnApplicationPause(paused); });
}

void Engine::Frame() {
  auto frameStart = std::chrono::steady_clock::now();
  // Systems are called by index: one may be added from inside another's call (the physics is
  // made on first use), which would leave a range loop reading freed memory.
  // 1. Clocks and input.
  time_.Advance(clock_->NextFrameDelta());
  frameRate_.Frame(time_.realtime, time_.unscaledDeltaTime);
  scheduler_.SetNow(time_.time, time_.realtime);
  routines_.SetNow(time_.frameCount, time_.time, time_.realtime);
  // The frame's lists keep their room from frame to frame.
  std::vector<InputEvent>& events = frameEvents_;
  events.swap(injected_);
  injected_.clear();
  // Scripts run on play time: a stalled frame does not make them run ahead of the world.
  for (auto& s : sources_) s->Poll(time_.playTime, events);
  std::vector<InputEvent>& windowEvents = windowEvents_;
  windowEvents.clear();
  input_.BeginFrame(events, windowEvents);
  events.clear();
  for (const auto& e : windowEvents) HandleWindowEvent(e);
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->AfterInput();

  // 2. Scene swap.
  if (scenes_.ProcessPending()) {
    frameRate_.SceneChanged();
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->AfterSceneChange();
  }

  // 3. Start.
  world_->RunStart();

  // 4. Fixed steps. As many as the frame's game time holds: a frame counts at most
  // kMaxDeltaTime, so a stall cannot pile steps up, and a slow frame does not leave the bodies
  // behind the clips and delayed calls that run on the same game time.
  const float fixed = TimeState::kFixedDeltaTime;
  constexpr int kMaxSteps = static_cast<int>(TimeState::kMaxDeltaTime / TimeState::kFixedDeltaTime + 0.5f);
  fixedAccumulator_ += time_.deltaTime;
  int steps = 0;
  while (fixedAccumulator_ >= fixed && steps < kMaxSteps) {
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->FixedStep(fixed);
    fixedAccumulator_ -= fixed;
    ++steps;
  }
  if (fixedAccumulator_ >= fixed) fixedAccumulator_ = std::fmod(fixedAccumulator_, static_cast<double>(fixed));

  // 5. Update.
  world_->RunUpdate();

  // 6. Delayed calls, routines, tweens.
  scheduler_.Run(time_.time, time_.realtime);
  routines_.ResumeFrame(time_.frameCount, time_.time, time_.realtime);
  tweens_.Advance(time_.deltaTime, time_.unscaledDeltaTime);
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->AfterScheduler();

  // 7. LateUpdate.
  world_->RunLateUpdate();

  // 8. Draw, then the end of the frame.
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->Render();
  routines_.ResumeEndOfFrame(time_.frameCount);
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->EndOfFrame();

  // 9. Deferred destruction.
  world_->FlushDestroyed();

  // A copy: an observer may add or remove observers.
  runningObservers_ = observers_;
  for (auto& [id, fn] : runningObservers_) fn();
  runningObservers_.clear();

  if (clock_->paced()) PaceFrame(frameStart);
}

void Engine::PaceFrame(std::chrono::steady_clock::time_point frameStart) {
  int fps = time_.targetFrameRate;
  if (fps <= 0) return;
  // Frames are due on a fixed beat from the first paced one, so that a sleep that overshoots
  // is made up by the next one instead of every frame running a little late.
  auto budget = std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(1.0 / fps));
  auto now = std::chrono::steady_clock::now();
  if (nextFrameDue_.time_since_epoch().count() == 0 || now - nextFrameDue_ > budget || frameStart > nextFrameDue_ + budget)
    nextFrameDue_ = frameStart;  // the first frame, or far behind: start the beat again
  nextFrameDue_ += budget;
  if (now < nextFrameDue_) std::this_thread::sleep_until(nextFrameDue_);
}

void Engine::RunFrames(int frames) {
  for (int i = 0; i < frames && !quitRequested_; ++i) Frame();
}

void Engine::RunSeconds(double seconds) {
  double end = time_.realtime + seconds - 1e-9;
  while (time_.realtime < end && !quitRequested_) Frame();
}

int Engine::AddFrameObserver(std::function<void()> fn) {
  int id = nextObserver_++;
  observers_.emplace_back(id, std::move(fn));
  return id;
}

void Engine::RemoveFrameObserver(int id) {
  std::erase_if(observers_, [id](const auto& p) { return p.first == id; });
}

void Engine::SetReportSection(const std::string& key, ReportSection section) {
  for (auto& [k, fn] : reportSections_)
    if (k == key) {
      fn = std::move(section);
      return;
    }
  reportSections_.emplace_back(key, std::move(section));
}

}  // namespace eng
