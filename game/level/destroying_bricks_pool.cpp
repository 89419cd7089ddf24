/*
 * Makes a set of child bricks signal and break together. Start takes over the idle timing from the
 * bricks that accept the group, and one timer here drives them all. A tapped brick reports back
 * through BrickTouched, which breaks the listed bricks in turn.
 */
#include "game/level/destroying_bricks_pool.h"

#include "engine/audio/sound_source.h"
#include "engine/base/rng.h"
#include "engine/scene/reflection.h"
#include "game/level/destroying_brick_controller.h"

namespace game {

TC_REGISTER_COMPONENT(DestroyingBricksPool) {
  t.Field("brickAS", &DestroyingBricksPool::brickAS)
      .Method("BrickTouched", &DestroyingBricksPool::BrickTouched)
      .Method("IdleAnimation", &DestroyingBricksPool::IdleAnimation);
}

namespace {
constexpr const char* kIdleCall = "IdleAnimation";
}

void DestroyingBricksPool::Start() {
  _bricksPool.clear();
  for (eng::Transform* child : transform().children()) {
    auto* brick = child->gameObject().GetComponent<DestroyingBrickController>();
    if (!brick) continue;
    // An accepting brick cancels its own idle timer here, so it does not signal out of step with
    // the group.
    brick->SetBrickAsPartOfPool(this);
    _bricksPool.emplace_back(brick);
  }
  auto& rng = eng::Rng::Global();
  float first = rng.Range(3.0f, 5.0f);
  float period = rng.Range(2.0f, 4.0f);
  InvokeRepeating(kIdleCall, first, period, [this] { IdleAnimation(); });
}

void DestroyingBricksPool::IdleAnimation() {
  // All at once, whether or not they are playing, so the group signals in step.
  for (const auto& handle : _bricksPool)
    if (DestroyingBrickController* brick = handle.Get()) brick->IdleAnimation();
}

void DestroyingBricksPool::BrickTouched() {
  CancelInvoke(kIdleCall);
  if (eng::SoundSource* sound = brickAS.Get()) sound->Play();
  // Break does not check a brick's touch delay, so one accepted tap is enough for the others;
  // bricks already broken ignore the call.
  for (const auto& handle : _bricksPool)
    if (DestroyingBrickController* brick = handle.Get()) brick->Break();
}

}  // namespace game
