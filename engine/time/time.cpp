/*
 * Moves the engine's clocks forward by one frame and passes the static Time calls on to the
 * running engine's TimeState.
 */
#include "engine/time/time.h"

#include <algorithm>

#include "engine/scene/engine.h"

namespace eng {

void TimeState::Advance(double realDelta) {
  if (realDelta < 0) realDelta = 0;
  unscaledDeltaTime = static_cast<float>(realDelta);
  realtime += realDelta;
  playTime += std::min(realDelta, static_cast<double>(kMaxDeltaTime));
  // The cap applies before the scale: a 0.25 s frame at scale 2 gives 0.1 * 2 = 0.2 s of game
  // time, while realtime moves by the full 0.25.
  deltaTime = std::min(static_cast<float>(realDelta), kMaxDeltaTime) * timeScale;
  time += deltaTime;
  ++frameCount;
}

float Time::deltaTime() { return Engine::Get().time().deltaTime; }
float Time::unscaledDeltaTime() { return Engine::Get().time().unscaledDeltaTime; }
float Time::timeScale() { return Engine::Get().time().timeScale; }
// A negative scale becomes 0, which holds game time still.
void Time::SetTimeScale(float scale) { Engine::Get().time().timeScale = std::max(0.0f, scale); }
double Time::time() { return Engine::Get().time().time; }
double Time::realtime() { return Engine::Get().time().realtime; }
long Time::frameCount() { return Engine::Get().time().frameCount; }
int Time::targetFrameRate() { return Engine::Get().time().targetFrameRate; }
void Time::SetTargetFrameRate(int fps) { Engine::Get().time().targetFrameRate = fps; }

}  // namespace eng
