#pragma once
// How smoothly frames come: the average frame rate since the scene started and the slowest
// frame of the last second, on the engine's clock (the wall clock in a window, the fixed step
// headless and in tests). The frame that loads a scene is left out of its average: its time
// belongs to the load.
#include <cstddef>
#include <vector>

#include <nlohmann/json.hpp>

namespace eng {

class FrameRateMeter {
 public:
  // A frame began `delta` real seconds after the one before, at `realtime`.
  void Frame(double realtime, double delta);
  // The current frame swapped the scene.
  void SceneChanged() { restart_ = true; }

  // Frames over real seconds since the scene started (0 before a frame has been timed).
  double average() const { return seconds_ > 0 ? static_cast<double>(frames_) / seconds_ : 0; }
  // The longest time between two frames within the last second, in milliseconds.
  double slowestMs() const;
  // {"average": ..., "slowestMs": ...}
  nlohmann::json Report() const;

 private:
  struct Sample {
    double at, delta;
  };
  long frames_ = 0;
  double seconds_ = 0;
  bool restart_ = true;
  double now_ = 0;
  std::vector<Sample> recent_;  // the last second's frames, oldest first
  size_t first_ = 0;            // recent_ before this index is older than a second
};

}  // namespace eng
