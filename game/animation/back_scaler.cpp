/*
 * Start records the object's own scale and Apply multiplies that record by a factor picked from
 * the screen's aspect; Update repeats Apply only when the screen's pixel size differs from the one
 * last used.
 */
#include "game/animation/back_scaler.h"

#include "engine/render/screen.h"
#include "engine/scene/reflection.h"

namespace game {

TC_REGISTER_COMPONENT(BackScaler) {}

float BackScaler::FactorForAspect(float aspect) {
  // Both limits are exclusive: 1920x1080 gives about 1.778 and keeps factor 1, while exactly 2.0
  // still takes kWideFactor.
  if (aspect > 2.0f) return kVeryWideFactor;
  if (aspect > 1.78f) return kWideFactor;
  return 1.0f;
}

void BackScaler::Start() {
  originalScale_ = transform().localScale();
  started_ = true;
  Apply();
}

void BackScaler::Update() {
  if (started_ && (eng::Screen::width() != width_ || eng::Screen::height() != height_)) Apply();
}

void BackScaler::Apply() {
  width_ = eng::Screen::width();
  height_ = eng::Screen::height();
  factor_ = FactorForAspect(eng::Screen::aspect());
  transform().SetLocalScale(originalScale_ * factor_);
}

}  // namespace game
