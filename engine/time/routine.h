#pragma once
// Timed routines as C++20 coroutines. A component starts one with StartRoutine; inside it waits
// with `co_await NextFrame()`, `co_await EndOfFrame()`, `co_await Seconds(t)` (game time) or
// `co_await RealSeconds(t)`, and may `co_await` another Routine to run it to its end.
// A routine dies with its component and is never resumed after that.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

#include "engine/scene/object.h"

namespace eng {

class Component;
struct RoutineState;

class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    std::coroutine_handle<> await_suspend(Handle h) noexcept;
    void await_resume() noexcept {}
  };

  struct promise_type {
    RoutineState* state = nullptr;
    std::coroutine_handle<> parent;
    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
  Routine& operator=(Routine&& o) noexcept;
  ~Routine();

  // Awaiting a routine runs it as a child; the parent goes on when it ends.
  bool await_ready() const noexcept { return !h_ || h_.done(); }
  std::coroutine_handle<> await_suspend(Handle parent) noexcept;
  void await_resume() const noexcept {}

  Handle release() {
    Handle h = h_;
    h_ = {};
    return h;
  }
  bool valid() const { return static_cast<bool>(h_); }

 private:
  Handle h_;
};

struct RoutineWait {
  enum Kind { Running, NextFrame, EndOfFrame, GameSeconds, RealSeconds } kind = Running;
  double until = 0;
  long readyFrame = 0;
};

struct RoutineState {
  uint32_t id = 0;
  SlotId owner;
  bool owned = false;
  Routine::Handle root;
  std::coroutine_handle<> leaf;
  RoutineWait wait;
  bool finished = false;
};

namespace detail {
RoutineState* CurrentState(Routine::Handle h);
void SetWait(Routine::Handle h, RoutineWait::Kind kind, double seconds);
}  // namespace detail

struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const { detail::SetWait(h, RoutineWait::NextFrame, 0); }
  void await_resume() const noexcept {}
};
struct EndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const { detail::SetWait(h, RoutineWait::EndOfFrame, 0); }
  void await_resume() const noexcept {}
};
struct Seconds {
  double seconds;
  explicit Seconds(double s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const { detail::SetWait(h, RoutineWait::GameSeconds, seconds); }
  void await_resume() const noexcept {}
};
struct RealSeconds {
  double seconds;
  explicit RealSeconds(double s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const { detail::SetWait(h, RoutineWait::RealSeconds, seconds); }
  void await_resume() const noexcept {}
};

struct RoutineHandle {
  uint32_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const RoutineHandle&) const = default;
};

class RoutineRunner {
 public:
  ~RoutineRunner();
  // Runs the routine at once up to its first wait. An empty handle if it ended right away.
  RoutineHandle Start(Component* owner, Routine routine);
  void Stop(RoutineHandle handle);
  void StopAll(const Component* owner);
  bool IsRunning(RoutineHandle handle) const;
  // After the updates of a frame: routines waiting for the next frame or for seconds.
  void ResumeFrame(long frame, double gameTime, double realTime);
  // After drawing: routines waiting for the end of the frame.
  void ResumeEndOfFrame(long frame);
  size_t activeCount() const;
  void Clear();

  // The frame and clocks that waits count from; set by the engine at each frame start.
  void SetNow(long frame, double gameTime, double realTime) {
    frame_ = frame;
    gameNow_ = gameTime;
    realNow_ = realTime;
  }
  long frame() const { return frame_; }
  double gameNow() const { return gameNow_; }
  double realNow() const { return realNow_; }
  bool inEndPass() const { return inEndPass_; }

 private:
  void Resume(RoutineState& s);
  void Sweep();
  std::vector<std::unique_ptr<RoutineState>> states_;
  uint32_t nextId_ = 1;
  long frame_ = 0;
  double gameNow_ = 0, realNow_ = 0;
  bool inEndPass_ = false;
  int depth_ = 0;
};

RoutineRunner& CurrentRoutineRunner();

}  // namespace eng
