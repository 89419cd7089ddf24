/*
 * Registers a listener on the scroll bar that writes the bar's value into the mask. The listener
 * captures this component, so OnDestroy has to remove it.
 */
#include "game/core/cut_off_slider.h"

#include "engine/scene/reflection.h"
#include "engine/ui/scroll_bar.h"

namespace game {

TC_REGISTER_COMPONENT(CutOffSlider) { t.Field("SoftMask", &CutOffSlider::SoftMask); }

void CutOffSlider::Start() {
  auto* bar = GetComponent<eng::ScrollBar>();
  if (!bar) return;
  listener_ = bar->AddListener([this](float value) {
    if (eng::SoftMask* mask = SoftMask.Get()) mask->cutOff = value;
  });
}

void CutOffSlider::OnDestroy() {
  // Still 0 when Start found no bar.
  if (listener_ == 0) return;
  if (auto* bar = GetComponent<eng::ScrollBar>()) bar->RemoveListener(listener_);
}

}  // namespace game
