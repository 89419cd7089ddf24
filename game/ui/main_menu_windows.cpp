/*
 * Runs a window's light as a ring of callbacks: _LightUp plays the start sequence, whose end calls
 * _Cycle, then _GoOut, then _Dark, and _Dark schedules _LightUp again after a random wait. The
 * playing steps fetch the clip anew, and without one the ring stops there. _cycles carries the
 * number of flickers from the moment it is drawn to _Cycle.
 */
#include "game/ui/main_menu_windows.h"

#include "engine/base/rng.h"
#include "engine/scene/reflection.h"

namespace game {

TC_REGISTER_COMPONENT_BASE(MainMenuWindows, MovieClipBase) {
  t.Field("StartAnimationName", &MainMenuWindows::StartAnimationName)
      .Field("CycleAnimationName", &MainMenuWindows::CycleAnimationName)
      .Field("EndAnimationName", &MainMenuWindows::EndAnimationName);
}

namespace {
// Both ends can be drawn: WholeSeconds(3, 4) gives 3 or 4. It also serves for flicker counts.
int WholeSeconds(int from, int to) { return eng::Rng::Global().RangeInt(from, to, eng::Upper::Inclusive); }
}  // namespace

void MainMenuWindows::Start() {
  if (!InitMovieClipBase(0, false)) return;
  // Dark until it first lights up.
  if (AnimationMovieClipController* clip = GetAnimationOfMovieClip())
    clip->SetConcreteFrame(AnimationMovieClipController::kRestPoseSequence, 0);
  _cycles = WholeSeconds(2, 9);
  // The first light comes after two waits: a short one, then a longer one.
  float first = static_cast<float>(WholeSeconds(3, 4));
  // The second wait is drawn when the first ends; together they take 6 to 14 seconds.
  Invoke("_FirstWait", first, [this] {
    Invoke("_LightUp", static_cast<float>(WholeSeconds(3, 10)), [this] { _LightUp(); });
  });
}

void MainMenuWindows::_LightUp() {
  if (AnimationMovieClipController* clip = GetAnimationOfMovieClip())
    clip->PlayAnimation(StartAnimationName, ClipCallback(this, &MainMenuWindows::_Cycle), false, false, 1,
                        delayBetweenFrames);
}

void MainMenuWindows::_Cycle() {
  if (AnimationMovieClipController* clip = GetAnimationOfMovieClip())
    clip->PlayAnimation(CycleAnimationName, ClipCallback(this, &MainMenuWindows::_GoOut), false, false, _cycles,
                        delayBetweenFrames);
}

void MainMenuWindows::_GoOut() {
  if (AnimationMovieClipController* clip = GetAnimationOfMovieClip())
    clip->PlayAnimation(EndAnimationName, ClipCallback(this, &MainMenuWindows::_Dark), false, false, 1,
                        delayBetweenFrames);
}

void MainMenuWindows::_Dark() {
  // Drawn afresh for the next lighting: 2 to 5 flickers, against 2 to 9 for the first.
  _cycles = WholeSeconds(2, 5);
  Invoke("_LightUp", static_cast<float>(WholeSeconds(3, 7)), [this] { _LightUp(); });
}

}  // namespace game
