#include "platform/answer_queue.h"

#include "engine/base/log.h"
#include "engine/scene/engine.h"

namespace platform {

struct AnswerQueue::State {
  struct Item {
    long frame;
    std::function<void()> answer;
  };
  std::deque<Item> items;
  bool alive = true;
};

AnswerQueue::AnswerQueue() : state_(std::make_shared<State>()) {}
AnswerQueue::~AnswerQueue() {
  state_->alive = false;
  state_->items.clear();
}

void AnswerQueue::Post(std::function<void()> answer) {
  eng::Engine* engine = eng::Engine::TryGet();
  if (!engine) {
    eng::Log::Error("platform answer dropped: no engine is running to deliver it");
    return;
  }
  state_->items.push_back({engine->time().frameCount, std::move(answer)});
  SchedulePump(state_);
}

size_t AnswerQueue::pending() const { return state_->items.size(); }

void AnswerQueue::Clear() { state_->items.clear(); }

void AnswerQueue::SchedulePump(const std::shared_ptr<State>& state) {
  std::weak_ptr<State> weak = state;
  // Real time, so that answers keep coming while the game is paused (time scale 0).
  eng::Engine::Get().scheduler().Schedule(nullptr, "platform answers", 0, 0, eng::TimeMode::Real,
                                          [weak] { Pump(weak); });
}

void AnswerQueue::Pump(const std::weak_ptr<State>& weak) {
  auto state = weak.lock();
  if (!state || !state->alive) return;
  long now = eng::Engine::Get().time().frameCount;
  // An answer may post the next request; that one waits for a later frame.
  while (!state->items.empty() && state->items.front().frame < now) {
    auto answer = std::move(state->items.front().answer);
    state->items.pop_front();
    if (answer) answer();
    if (!state->alive) return;  // the answer reset the services
  }
  if (!state->items.empty() && state->items.front().frame >= now) SchedulePump(state);
}

}  // namespace platform
