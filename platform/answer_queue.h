#pragma once
// Answers of a platform service on their way back to the game: each posted answer runs on the
// main thread, from the engine's scheduler, at the earliest in the frame after the one it was
// posted in, and answers run in the order they were posted. Destroying the queue drops what is
// still on its way.
#include <deque>
#include <functional>
#include <memory>

namespace platform {

class AnswerQueue {
 public:
  AnswerQueue();
  ~AnswerQueue();
  AnswerQueue(const AnswerQueue&) = delete;
  AnswerQueue& operator=(const AnswerQueue&) = delete;

  void Post(std::function<void()> answer);
  size_t pending() const;
  void Clear();

 private:
  struct State;
  static void Pump(const std::weak_ptr<State>& weak);
  static void SchedulePump(const std::shared_ptr<State>& state);
  std::shared_ptr<State> state_;
};

}  // namespace platform
