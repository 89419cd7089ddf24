/*
 * Moves a soft mask's cut-off in fixed steps per frame, with one coroutine at a time. Start finds
 * the mask and the touch filter and begins a fade-out; later fades replace the running one. Update
 * passes the resulting cut-off on to the filter.
 */
#include "game/core/cut_off_fader.h"

#include "engine/input/input.h"
#include "engine/scene/reflection.h"

namespace game {

TC_REGISTER_COMPONENT(CutOffFader) {
  t.Field("FadeSpeed", &CutOffFader::FadeSpeed)
      .Field("HardBlend", &CutOffFader::HardBlend)
      .Method("FadeOut", &CutOffFader::FadeOut)
      .Method("FadeIn", &CutOffFader::FadeIn);
}

void CutOffFader::Start() {
  mask_ = GetComponent<eng::SoftMask>();
  filter_ = GetComponent<GraphicIgnoreRaycast>();
  FadeOut();
}

void CutOffFader::FadeOut() {
  // Without this stop, two sweeps could pull the cut-off in opposite directions and neither might
  // finish.
  if (sweep_) StopRoutine(sweep_);
  sweep_ = StartRoutine(Sweep(1));
}

void CutOffFader::FadeIn() {
  if (sweep_) StopRoutine(sweep_);
  sweep_ = StartRoutine(Sweep(0));
}

eng::Routine CutOffFader::Sweep(float target) {
  InTransistion = true;
  for (;;) {
    co_await eng::EndOfFrame();
    eng::SoftMask* mask = mask_.Get();
    if (!mask) break;
    if (target >= 1) {
      if (mask->cutOff >= 1) {
        mask->cutOff = 1;
        break;
      }
      mask->cutOff += FadeSpeed;
    } else {
      if (mask->cutOff <= 0) {
        // Steps of 0.1 seldom land on 0 exactly in floating point. Update compares with exactly 0,
        // so the value is pinned here.
        mask->cutOff = 0;
        break;
      }
      mask->cutOff -= FadeSpeed;
    }
  }
  InTransistion = false;
  sweep_ = {};
}

void CutOffFader::Update() {
  if (!InTransistion) {
    if (eng::Input::GetKeyUp(eng::Key::F1)) FadeOut();
    else if (eng::Input::GetKeyUp(eng::Key::F2)) FadeIn();
  }
  eng::SoftMask* mask = mask_.Get();
  if (!mask) return;
  if (GraphicIgnoreRaycast* filter = filter_.Get()) filter->AcceptMouse = mask->cutOff == 0;
  mask->hardBlend = HardBlend;
}

}  // namespace game
