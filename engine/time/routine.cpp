/*
 * Runs coroutines across frames. Start takes over a routine's frame and runs it to its first wait;
 * each wait is recorded in a RoutineState shared by the whole chain of awaited routines, whose
 * leaf is the innermost one and the one to resume. The two passes, ResumeFrame and
 * ResumeEndOfFrame, wake what is due. Stopping only marks a state finished, and Sweep frees the
 * frames once no routine is running.
 */
#include "engine/time/routine.h"

#include <algorithm>

#include "engine/base/log.h"
#include "engine/scene/component.h"
#include "engine/scene/engine.h"

namespace eng {

RoutineRunner& CurrentRoutineRunner() { return Engine::Get().routines(); }

// A finished child hands control straight to its parent, which becomes the leaf again. A root has
// nobody to go to, so control returns to RoutineRunner::Resume. The frame stays suspended here
// until its owner destroys it.
std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
  auto& p = h.promise();
  if (p.parent) {
    if (p.state) p.state->leaf = p.parent;
    return p.parent;
  }
  if (p.state) p.state->finished = true;
  return std::noop_coroutine();
}

void Routine::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    Log::Error("a timed routine failed: ", e.what());
  } catch (...) {
    Log::Error("a timed routine failed");
  }
  // The state belongs to the whole chain, so a failing child also ends the routines that await it.
  if (state) state->finished = true;
}

Routine& Routine::operator=(Routine&& o) noexcept {
  if (this != &o) {
    if (h_) h_.destroy();
    h_ = o.h_;
    o.h_ = {};
  }
  return *this;
}

Routine::~Routine() {
  if (h_) h_.destroy();
}

// The child must have the shared state before it runs, or its own waits would find no state and go
// unrecorded.
std::coroutine_handle<> Routine::await_suspend(Handle parent) noexcept {
  auto& child = h_.promise();
  child.parent = parent;
  child.state = parent.promise().state;
  if (child.state) child.state->leaf = h_;
  return h_;
}

namespace detail {
RoutineState* CurrentState(Routine::Handle h) { return h.promise().state; }

void SetWait(Routine::Handle h, RoutineWait::Kind kind, double seconds) {
  RoutineState* s = h.promise().state;
  if (!s) return;
  RoutineRunner& r = CurrentRoutineRunner();
  s->leaf = h;
  s->wait.kind = kind;
  switch (kind) {
    case RoutineWait::EndOfFrame:
      // While the end pass runs, this frame's end is already being handled. A wait begun in the
      // update of frame 7 is ready at 7, one begun in its end pass at 8.
      s->wait.readyFrame = r.inEndPass() ? r.frame() + 1 : r.frame();
      break;
    case RoutineWait::GameSeconds:
      s->wait.until = r.gameNow() + seconds;
      // Even Seconds(0) lasts until the next frame; otherwise a routine started during an update
      // could be resumed later in the same frame.
      s->wait.readyFrame = r.frame() + 1;
      break;
    case RoutineWait::RealSeconds:
      s->wait.until = r.realNow() + seconds;
      s->wait.readyFrame = r.frame() + 1;
      break;
    default:
      s->wait.readyFrame = r.frame() + 1;
      break;
  }
}
}  // namespace detail

RoutineRunner::~RoutineRunner() { Clear(); }

void RoutineRunner::Resume(RoutineState& s) {
  if (s.finished || !s.leaf) return;
  if (s.owned && !ObjectRegistry::Get().Lookup(s.owner)) {
    s.finished = true;
    return;
  }
  s.wait.kind = RoutineWait::Running;
  // A routine may start others, which nests these calls; while the count is above zero, Sweep
  // leaves all frames alone.
  ++depth_;
  s.leaf.resume();
  --depth_;
}

RoutineHandle RoutineRunner::Start(Component* owner, Routine routine) {
  if (!routine.valid()) return {};
  auto state = std::make_unique<RoutineState>();
  state->id = nextId_++;
  // Id 0 means an empty handle, so it is skipped when the counter wraps.
  if (nextId_ == 0) nextId_ = 1;
  state->owned = owner != nullptr;
  state->owner = owner ? owner->slot() : SlotId{};
  state->root = routine.release();
  state->root.promise().state = state.get();
  state->leaf = state->root;
  RoutineState& s = *state;
  states_.push_back(std::move(state));
  Resume(s);
  RoutineHandle h{s.id};
  if (s.finished) {
    Sweep();
    return {};
  }
  return h;
}

void RoutineRunner::Stop(RoutineHandle handle) {
  for (auto& s : states_)
    if (s->id == handle.id) s->finished = true;
  Sweep();
}

void RoutineRunner::StopAll(const Component* owner) {
  if (!owner) return;
  for (auto& s : states_)
    if (s->owned && s->owner == owner->slot()) s->finished = true;
  Sweep();
}

bool RoutineRunner::IsRunning(RoutineHandle handle) const {
  for (auto& s : states_)
    if (s->id == handle.id) return !s->finished;
  return false;
}

void RoutineRunner::ResumeFrame(long frame, double gameTime, double realTime) {
  SetNow(frame, gameTime, realTime);
  // Routines started during the pass are added past n and have already run to their first wait.
  size_t n = states_.size();
  for (size_t i = 0; i < n && i < states_.size(); ++i) {
    RoutineState& s = *states_[i];
    if (s.finished || frame < s.wait.readyFrame) continue;
    // A hair of slack: clocks that add up 1/60 s steps land a rounding error short of round moments.
    const double kSlack = 1e-7;
    bool due = (s.wait.kind == RoutineWait::NextFrame) ||
               (s.wait.kind == RoutineWait::GameSeconds && gameTime + kSlack >= s.wait.until) ||
               (s.wait.kind == RoutineWait::RealSeconds && realTime + kSlack >= s.wait.until);
    if (due) Resume(s);
  }
  Sweep();
}

void RoutineRunner::ResumeEndOfFrame(long frame) {
  frame_ = frame;
  inEndPass_ = true;
  size_t n = states_.size();
  for (size_t i = 0; i < n && i < states_.size(); ++i) {
    RoutineState& s = *states_[i];
    if (!s.finished && s.wait.kind == RoutineWait::EndOfFrame && frame >= s.wait.readyFrame) Resume(s);
  }
  inEndPass_ = false;
  Sweep();
}

void RoutineRunner::Sweep() {
  // A routine may stop itself or others from inside a resume; frames are freed only from the top.
  if (depth_ > 0) return;
  // The stable order keeps routines resuming in the order they were started.
  auto it = std::stable_partition(states_.begin(), states_.end(), [](const std::unique_ptr<RoutineState>& s) {
    return !s->finished;
  });
  std::vector<std::unique_ptr<RoutineState>> dead(std::make_move_iterator(it), std::make_move_iterator(states_.end()));
  states_.erase(it, states_.end());
  // Destroying a frame runs the destructors of its locals, which may call back into the runner, so
  // states_ is already tidy by now. Awaited children are destroyed with the parent frame that
  // holds them.
  for (auto& s : dead)
    if (s->root) s->root.destroy();
}

size_t RoutineRunner::activeCount() const {
  size_t n = 0;
  for (auto& s : states_)
    if (!s->finished) ++n;
  return n;
}

void RoutineRunner::Clear() {
  for (auto& s : states_) s->finished = true;
  int d = depth_;
  depth_ = 0;
  Sweep();
  depth_ = d;
}

}  // namespace eng
