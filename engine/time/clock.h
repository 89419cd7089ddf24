#pragma once
// Where frame times come from: the wall clock in a window, a fixed 1/60 s step headless and in
// tests, so that headless runs and tests are exact and never wait on the wall clock.
#include <chrono>

namespace eng {

class FrameClock {
 public:
  virtual ~FrameClock() = default;
  // Seconds since the previous call (the first call returns one nominal frame).
  virtual double NextFrameDelta() = 0;
  // Whether the loop should sleep to keep the target frame rate.
  virtual bool paced() const = 0;
};

class FixedClock final : public FrameClock {
 public:
  explicit FixedClock(double step = 1.0 / 60.0) : step_(step) {}
  double NextFrameDelta() override { return step_; }
  bool paced() const override { return false; }
  void SetStep(double step) { step_ = step; }
  double step() const { return step_; }

 private:
  double step_;
};

class WallClock final : public FrameClock {
 public:
  double NextFrameDelta() override {
    auto now = std::chrono::steady_clock::now();
    double d = first_ ? 1.0 / 60.0 : std::chrono::duration<double>(now - last_).count();
    first_ = false;
    last_ = now;
    return d;
  }
  bool paced() const override { return true; }

 private:
  bool first_ = true;
  std::chrono::steady_clock::time_point last_{};
};

}  // namespace eng
