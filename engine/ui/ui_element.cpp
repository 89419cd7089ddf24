/*
 * Derives a Selectable's colour from its state and writes it to a graphic's tint. The pointer
 * handlers just set flags, and the tint follows when RefreshVisuals runs.
 */
#include "engine/ui/ui_element.h"

#include "engine/scene/reflection.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"

namespace eng {

TC_REGISTER_COMPONENT(UiElement) {}

TC_REGISTER_COMPONENT_BASE(Selectable, UiElement) {
  t.Field("interactable", &Selectable::interactable)
      .Field("targetGraphic", &Selectable::targetGraphic)
      .Field("normalColor", &Selectable::normalColor)
      .Field("highlightedColor", &Selectable::highlightedColor)
      .Field("pressedColor", &Selectable::pressedColor)
      .Field("disabledColor", &Selectable::disabledColor)
      .Field("focusedColor", &Selectable::focusedColor);
}

Graphic* Selectable::tintTarget() const {
  if (Graphic* g = targetGraphic.Get()) return g;
  return GetComponent<Image>();
}

// The first match wins: an element both pressed and hovered gets pressedColor, and a focused one
// keeps focusedColor under the pointer.
Color Selectable::StateTint() const {
  if (!IsInteractable()) return disabledColor;
  if (pressed_) return pressedColor;
  if (focused_) return focusedColor;
  if (hovered_) return highlightedColor;
  return normalColor;
}

// Writes the tint directly, because RefreshVisuals does nothing for an inactive element.
void Selectable::OnDisable() {
  pressed_ = hovered_ = focused_ = false;
  if (Graphic* g = tintTarget()) g->tint = normalColor;
}

void Selectable::RefreshVisuals() {
  if (!isActiveAndEnabled()) return;
  if (Graphic* g = tintTarget()) g->tint = StateTint();
}

}  // namespace eng
