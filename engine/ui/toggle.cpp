/*
 * Funnels clicks and value changes from code through SetIsOn, which stores the value and refreshes
 * the visuals before it tells anyone, so a callback already sees the new state.
 */
#include "engine/ui/toggle.h"

#include "engine/scene/reflection.h"

namespace eng {

TC_REGISTER_COMPONENT_BASE(Toggle, Selectable) {
  t.Field("isOn", &Toggle::isOn).Field("graphic", &Toggle::graphic).Field("onValueChanged", &Toggle::onValueChanged);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
  isOn = on;
  RefreshVisuals();
}

void Toggle::SetIsOn(bool on) {
  if (on == isOn) return;
  SetIsOnWithoutNotify(on);
  const std::string text = on ? "true" : "false";
  InvokeUiCalls(onValueChanged, name(), &text);
  // Loops over a copy, because a listener may add or remove listeners while it runs. One removed
  // during the loop is still called this time.
  auto listeners = listeners_;
  for (auto& [id, fn] : listeners) fn(on);
}

int Toggle::AddListener(std::function<void(bool)> listener) {
  listeners_.emplace_back(nextId_, std::move(listener));
  return nextId_++;
}

void Toggle::RemoveListener(int id) {
  std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
}

void Toggle::OnPointerClick(const PointerEventData&) {
  if (IsInteractable()) SetIsOn(!isOn);
}

void Toggle::RefreshVisuals() {
  Selectable::RefreshVisuals();
  if (Graphic* g = graphic.Get(); g && g->enabled() != isOn) g->SetEnabled(isOn);
}

}  // namespace eng
