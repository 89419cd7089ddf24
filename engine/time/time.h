#pragma once
// Game time and real time of the running engine. Game time advances by the frame time times the
// time scale (capped at 0.1 s a frame); real time advances by the frame time. Play time is real
// time as the game lives it: each frame counts at most the cap, whatever the time scale, so a
// stall (a scene load, a slow machine's hitch) moves it no further than it moves the world.

namespace eng {

struct TimeState {
  double time = 0;           // game time since start
  double realtime = 0;       // real time since start
  double playTime = 0;       // real time since start, each frame counted at most kMaxDeltaTime
  float deltaTime = 0;       // game time of this frame
  float unscaledDeltaTime = 0;
  float timeScale = 1;
  long frameCount = 0;
  int targetFrameRate = 60;
  static constexpr float kMaxDeltaTime = 0.1f;
  static constexpr float kFixedDeltaTime = 1.0f / 60.0f;

  // Moves both clocks by one frame of `realDelta` seconds.
  void Advance(double realDelta);
};

// Read-only facade over the running engine's time, plus the time scale.
struct Time {
  static float deltaTime();
  static float unscaledDeltaTime();
  static float timeScale();
  static void SetTimeScale(float scale);
  static double time();
  static double realtime();
  static long frameCount();
  static float fixedDeltaTime() { return TimeState::kFixedDeltaTime; }
  static int targetFrameRate();
  static void SetTargetFrameRate(int fps);
};

enum class TimeMode { Game, Real };

}  // namespace eng
