/*
 * Keeps a button's code listeners and runs them after the designer's calls on a click.
 */
#include "engine/ui/button.h"

#include "engine/scene/reflection.h"

namespace eng {

TC_REGISTER_COMPONENT_BASE(Button, Selectable) { t.Field("onClick", &Button::onClick).Field("isDefault", &Button::isDefault).Method("Click", &Button::Click); }

int Button::AddListener(std::function<void()> listener) {
  listeners_.emplace_back(nextId_, std::move(listener));
  return nextId_++;
}

void Button::RemoveListener(int id) {
  std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
}

void Button::Click() {
  if (!IsInteractable()) return;
  InvokeUiCalls(onClick, name());
  // The loop walks a copy, so a listener may add or remove listeners; such changes count from the
  // next click.
  auto listeners = listeners_;
  for (auto& [id, fn] : listeners) fn();
}

}  // namespace eng
