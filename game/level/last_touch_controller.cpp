#include "game/level/last_touch_controller.h"

#include <algorithm>

#include "engine/render/sprite_renderer.h"
#include "engine/scene/reflection.h"

namespace game {

TC_REGISTER_COMPONENT(LastTouchController) {
  t.Field("maxAlpha", &LastTouchController::maxAlpha)
      .Field("minScale", &LastTouchController::minScale)
      .Field("maxScale", &LastTouchController::maxScale)
      .Field("speedScale", &LastTouchController::speedScale)
      .Field("speedAlpha", &LastTouchController::speedAlpha)
      .Field("sr", &LastTouchController::sr)
      .Field("activeTouch", &LastTouchController::activeTouch)
      .Method("Init", &LastTouchController::Init)
      .Method("StartAnimation", &LastTouchController::StartAnimation);
}

namespace {
// Scales grow by repeated float additions; a cycle ends on the step that reaches the top, not
// one step later because the sum fell a hair short.
constexpr float kScaleSlack = 1e-4f;
}  // namespace

void LastTouchController::Awake() {
  if (!sr) sr = GetComponentInChildren<eng::SpriteRenderer>(true);
}

void LastTouchController::Init() {
  float k = transform().localScale().x;
  actualScale = minScale * k;
  actualMaxScale = maxScale * k;
  speedScale = speedScale * k;
  activeTouch = true;
  StartAnimation();
}

void LastTouchController::ChangePosition(eng::Vec2 pos) {
  transform().SetPosition(eng::Vec3(pos, 0));
  StartAnimation();
}

void LastTouchController::SetActive(bool active) {
  activeTouch = active;
  if (active && !_routine) StartAnimation();
}

void LastTouchController::StartAnimation() {
  if (!activeTouch) return;
  if (_routine) StopRoutine(_routine);
  _Show(maxAlpha, {actualScale, actualScale, actualScale});
  _routine = StartRoutine(_Cycle());
}

void LastTouchController::_Show(float alpha, eng::Vec3 scale) {
  if (eng::SpriteRenderer* renderer = sr.Get()) renderer->color.a = std::max(alpha, 0.0f);
  transform().SetLocalScale(scale);
}

eng::Routine LastTouchController::_Cycle() {
  // Each frame's step is taken before the wait, so a cycle shows 20 looks with the defaults and
  // the ring is clear from its tenth.
  float alpha = maxAlpha;
  for (;;) {
    if (transform().localScale().x >= actualMaxScale - kScaleSlack) {
      // Full size: a new cycle, or the end once the level is won.
      if (!activeTouch) break;
      alpha = maxAlpha;
      _Show(alpha, {actualScale, actualScale, actualScale});
    }
    eng::Vec3 scale = transform().localScale();
    alpha -= speedAlpha;
    _Show(alpha, {scale.x + speedScale, scale.y + speedScale, actualScale});
    co_await eng::EndOfFrame();
  }
  _routine = {};
}

}  // namespace game
