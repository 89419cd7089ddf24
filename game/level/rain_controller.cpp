/*
 * Draws all random positions in advance, then replays them from a timer. InitRain registers the
 * rain with the level, collects the drops, fills the tables and arms _Step, which moves every drop
 * to its place in the current table. DisappearRain just raises a flag for Update, and the drops go
 * on jumping while they fade.
 */
#include "game/level/rain_controller.h"

#include <algorithm>

#include "engine/base/log.h"
#include "engine/base/rng.h"
#include "engine/render/screen.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/reflection.h"
#include "game/core/game_manager.h"
#include "game/level/level_controller.h"

namespace game {

TC_REGISTER_COMPONENT(RainController) {
  t.Field("maxFrames", &RainController::maxFrames)
      .Method("InitRain", &RainController::InitRain)
      .Method("DisappearRain", &RainController::DisappearRain);
}

float RainController::SpreadForAspect(float aspect) {
  // The same bands as the scenery's scaling for wide screens.
  if (aspect > 2.0f) return 11;
  // The limits are strict: exactly 2.0 gives 10, while 16:9, about 1.778, falls through to 8.
  if (aspect > 1.78f) return 10;
  return 8;
}

void RainController::InitRain() {
  LevelController* level = LevelController::levelController.Get();
  if (!level) return;
  level->SetRainObject(&gameObject());
  parts.clear();
  const auto& children = transform().children();
  if (!children.empty()) {
    _firstAnimationChild = &children.front()->gameObject();
    for (eng::Transform* drop : children.front()->children()) parts.emplace_back(&drop->gameObject());
  }
  if (parts.empty()) {
    eng::Log::Warn("rain ", gameObject().name(), ": no drops under its first child; no rain");
    return;
  }
  // Replaces the configured count even where that was smaller.
  if (GameManager::Instance().isLowDevice) maxFrames = kLowDeviceFrames;
  // A negative count would turn into a huge size in the cast below.
  maxFrames = std::max(1, maxFrames);
  float spread = SpreadForAspect(eng::Screen::aspect());
  eng::Rng& rng = eng::Rng::Global();
  rainData.assign(static_cast<size_t>(maxFrames), {});
  // One place per drop, in the order of parts, so index i means the same drop in every table. With
  // 100 tables the pattern repeats after 100 × 0.044 = 4.4 s.
  for (auto& table : rainData) {
    table.reserve(parts.size());
    for (size_t i = 0; i < parts.size(); ++i) table.push_back({rng.Range(-spread, spread), rng.Range(-6.0f, 6.0f)});
  }
  pointData = 0;
  // A repeated InitRain replaces the timer; two of them would step the ring twice as fast.
  CancelInvoke("_Step");
  InvokeRepeating("_Step", 0, kStepSeconds, [this] { _Step(); });
}

void RainController::_Step() {
  if (rainData.empty()) return;
  const auto& table = rainData[static_cast<size_t>(pointData)];
  for (size_t i = 0; i < parts.size() && i < table.size(); ++i)
    if (eng::SceneObject* drop = parts[i].Get()) drop->transform().SetLocalPosition({table[i].x, table[i].y, 0});
  pointData = (pointData + 1) % static_cast<int>(rainData.size());
}

void RainController::DisappearRain() { _disappearing = true; }

void RainController::Update() {
  if (!_disappearing) return;
  // The first drop that still has a sprite decides for all when the fade is over. If none has one,
  // this stays 0 and the rain object goes at once.
  float firstAlpha = 0;
  bool first = true;
  for (auto& handle : parts) {
    eng::SceneObject* drop = handle.Get();
    auto* sprite = drop ? drop->GetComponent<eng::SpriteRenderer>() : nullptr;
    if (!sprite) continue;
    sprite->color.a -= kFadePerFrame;
    if (first) firstAlpha = sprite->color.a;
    first = false;
  }
  // Twenty steps of 0.05 from full: a rounding crumb above zero still counts as gone.
  if (firstAlpha <= 1e-4f) eng::Destroy(&gameObject());
}

}  // namespace game
