#include "engine/scene/frame_rate.h"

#include <algorithm>

namespace eng {

void FrameRateMeter::Frame(double realtime, double delta) {
  now_ = realtime;
  if (restart_) {
    // This frame's delta is the frame before it, which loaded the scene (or is the very first).
    restart_ = false;
    frames_ = 0;
    seconds_ = 0;
  } else {
    ++frames_;
    seconds_ += delta;
  }
  recent_.push_back({realtime, delta});
  while (first_ < recent_.size() && recent_[first_].at < realtime - 1.0) ++first_;
  // Drop the old part now and then rather than every frame.
  if (first_ > 256 && first_ * 2 > recent_.size()) {
    recent_.erase(recent_.begin(), recent_.begin() + static_cast<long>(first_));
    first_ = 0;
  }
}

double FrameRateMeter::slowestMs() const {
  double slowest = 0;
  for (size_t i = first_; i < recent_.size(); ++i) slowest = std::max(slowest, recent_[i].delta);
  return slowest * 1000;
}

nlohmann::json FrameRateMeter::Report() const { return {{"average", average()}, {"slowestMs", slowestMs()}}; }

}  // namespace eng
