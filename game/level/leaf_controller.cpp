/*
 * Two components that wait on the notification center for a fade message and then change how
 * leaves look. LeafController finds one sprite under each of its two looks, hides the day one and,
 * on the message, cross-fades them in a routine that has no end of its own.
 * LeavesPerticlesController changes its emitter's settings once instead. Both register in Start
 * and unregister in OnDestroy.
 */
#include "game/level/leaf_controller.h"

#include <algorithm>

#include "engine/base/log.h"
#include "engine/base/rng.h"
#include "engine/fx/particle_emitter.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/reflection.h"
#include "engine/time/routine.h"
#include "engine/time/time.h"
#include "game/core/constants.h"
#include "game/core/notification_center.h"

namespace game {

TC_REGISTER_COMPONENT(LeafController) {
  t.Field("badLeaf", &LeafController::badLeaf)
      .Field("goodLeaf", &LeafController::goodLeaf)
      .Field("fadeSpeed", &LeafController::fadeSpeed);
}

TC_REGISTER_COMPONENT(LeavesPerticlesController) {
  t.Field("particleSystemController", &LeavesPerticlesController::particleSystemController);
}

namespace {
// Looks only under the first child, or on the object itself when it has no children. The result
// may be null, which Start logs and the fade skips.
eng::SpriteRenderer* FirstChildSprite(eng::SceneObject* look) {
  if (!look) return nullptr;
  const auto& children = look->transform().children();
  if (children.empty()) return look->GetComponent<eng::SpriteRenderer>();
  return children.front()->gameObject().GetComponentInChildren<eng::SpriteRenderer>(true);
}
}  // namespace

void LeafController::Start() {
  _badLeafSR = FirstChildSprite(badLeaf.Get());
  _goodLeafSR = FirstChildSprite(goodLeaf.Get());
  if (!_badLeafSR || !_goodLeafSR) eng::Log::Warn("leaf ", gameObject().name(), ": a look without a picture");
  if (eng::SpriteRenderer* day = _goodLeafSR.Get()) day->color.a = 0;
  fadeSpeed += eng::Rng::Global().Range(0.0f, 1.5f);
  NotificationCenter::getI().addCallback(Constants::FADE_MESSAGE_NOTIFY, Callback::Of(this, &LeafController::_StartFade));
  _listening = true;
}

// The flag covers a component destroyed before its Start ran, which has no callback to remove.
void LeafController::OnDestroy() {
  if (_listening)
    NotificationCenter::getI().removeCallback(Constants::FADE_MESSAGE_NOTIFY, Callback::Of(this, &LeafController::_StartFade));
}

void LeafController::_StartFade(eng::SceneObject*) { StartRoutine(_Fade()); }

eng::Routine LeafController::_Fade() {
  for (;;) {
    // Each frame closes a share of the remaining gap: at 60 frames a second and speed 1.5 that is
    // 0.025 of it. The clamp keeps a long frame from overshooting the target alpha.
    float step = std::clamp(eng::Time::deltaTime() * fadeSpeed, 0.0f, 1.0f);
    if (eng::SpriteRenderer* night = _badLeafSR.Get()) night->color.a += (0 - night->color.a) * step;
    if (eng::SpriteRenderer* day = _goodLeafSR.Get()) day->color.a += (1 - day->color.a) * step;
    co_await eng::NextFrame();
  }
}

void LeavesPerticlesController::Start() {
  NotificationCenter::getI().addCallback("FadeLeavesNotify", Callback::Of(this, &LeavesPerticlesController::_FadeLeaves));
  _listening = true;
}

void LeavesPerticlesController::OnDestroy() {
  if (_listening)
    NotificationCenter::getI().removeCallback("FadeLeavesNotify", Callback::Of(this, &LeavesPerticlesController::_FadeLeaves));
}

void LeavesPerticlesController::_FadeLeaves(eng::SceneObject*) {
  isDisappearing = true;
  eng::ParticleEmitter* emitter = particleSystemController.Get();
  if (!emitter) return;
  emitter->StopLooping();
  emitter->gravityFactor = 0;
  emitter->startLifetime = 0.1f;
  // The leaves in the air go within a couple of seconds, each at its own time.
  emitter->SetRemainingLifetime(1.1f, 2.8f);
}

}  // namespace game
