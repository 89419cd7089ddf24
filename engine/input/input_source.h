#pragma once
// Where input comes from: the window's events, a script of timed events, or a test.
#include <vector>

#include "engine/input/input_event.h"

namespace eng {

class InputSource {
 public:
  virtual ~InputSource() = default;
  // Appends the events due by `playTime` (seconds of play since start: real time, each frame
  // counted at most as long as the world lets it last, see TimeState).
  virtual void Poll(double playTime, std::vector<InputEvent>& out) = 0;
  // True once a script has nothing more to give (a window source never finishes).
  virtual bool finished() const { return false; }
};

// Tests push events and they are delivered at the next frame.
class TestInputSource final : public InputSource {
 public:
  void Push(InputEvent e) { queue_.push_back(e); }
  void Poll(double, std::vector<InputEvent>& out) override {
    out.insert(out.end(), queue_.begin(), queue_.end());
    queue_.clear();
  }
  bool finished() const override { return queue_.empty(); }

 private:
  std::vector<InputEvent> queue_;
};

}  // namespace eng
