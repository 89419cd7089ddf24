/*
 * Converts between a value, the anchors of a handle and pointer positions. Presses and drags pass
 * through ValueAt to SetValue, which cleans the number, moves the handle and then tells the calls
 * and listeners if the value changed. The press must come first, because it records in grab_ which
 * point of the handle later drags hold under the pointer.
 */
#include "engine/ui/scroll_bar.h"

#include <cmath>

#include "engine/base/log.h"
#include "engine/scene/reflection.h"

namespace eng {

TC_REGISTER_COMPONENT_BASE(ScrollBar, Selectable) {
  t.Field("value", &ScrollBar::value)
      .Field("size", &ScrollBar::size)
      .Field("numberOfSteps", &ScrollBar::numberOfSteps)
      .Field("direction", &ScrollBar::direction)
      .Field("handleRect", &ScrollBar::handleRect)
      .Field("onValueChanged", &ScrollBar::onValueChanged);
}

float ScrollBar::Clean(float v) const {
  // NaN and infinities become 0 before the clamp.
  v = Clamp01(std::isfinite(v) ? v : 0.0f);
  if (numberOfSteps >= 2) {
    // Five steps have four gaps: 0.3 * 4 = 1.2 rounds to 1, which gives 0.25.
    float steps = static_cast<float>(numberOfSteps - 1);
    v = std::round(v * steps) / steps;
  }
  return v;
}

void ScrollBar::SetValueWithoutNotify(float v) {
  value = Clean(v);
  RefreshVisuals();
}

void ScrollBar::SetValue(float v) {
  float old = value;
  SetValueWithoutNotify(v);
  // Compared after cleaning, so a drag that stays within one step notifies nobody.
  if (value == old) return;
  const std::string text = Log::Concat(value);
  InvokeUiCalls(onValueChanged, name(), &text);
  // Iterates over a copy, so a listener may add or remove listeners; one removed during the round
  // is still called in it.
  auto listeners = listeners_;
  for (auto& [id, fn] : listeners) fn(value);
}

int ScrollBar::AddListener(std::function<void(float)> listener) {
  listeners_.emplace_back(nextId_, std::move(listener));
  return nextId_++;
}

void ScrollBar::RemoveListener(int id) {
  std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
}

void ScrollBar::RefreshVisuals() {
  Selectable::RefreshVisuals();
  RectTransform* h = handleRect.Get();
  if (!h) return;
  float s = Clamp01(size);
  // The public field can be set without SetValue, so it is cleaned again for display.
  float v = Clean(value);
  if (Reversed()) v = 1 - v;
  // The handle travels over what its size leaves free: value 0.5 with size 0.2 gives 0.4 to 0.6,
  // and value 1 gives 0.8 to 1.
  float lo = v * (1 - s), hi = lo + s;
  if (Horizontal()) {
    h->anchorMin = {lo, 0};
    h->anchorMax = {hi, 1};
  } else {
    h->anchorMin = {0, lo};
    h->anchorMax = {1, hi};
  }
}

float ScrollBar::ValueAt(Vec2 screen) const {
  RectTransform* h = handleRect.Get();
  SceneObject* area = h ? h->gameObject().parent() : nullptr;
  // Where no position can be worked out, the current value is returned and SetValue then sees no
  // change.
  if (!area) return value;
  UiPlacement p = PlacementOf(*area);
  if (p.toScreen.Determinant() == 0) return value;
  Vec2 local = p.toScreen.Inverse().Apply(screen);
  float length = Horizontal() ? p.rect.w : p.rect.h;
  float along = Horizontal() ? local.x - p.rect.x : local.y - p.rect.y;
  float s = Clamp01(size);
  float free = length * (1 - s);
  if (free <= 0) return value;
  // With length 100, size 0.2 and grab_ 0.5, a pointer at 50 gives (50 - 10) / 80 = 0.5. Results
  // outside 0..1 are left for Clean to clamp.
  float t = (along - grab_ * s * length) / free;
  return Reversed() ? 1 - t : t;
}

void ScrollBar::OnPointerDown(const PointerEventData& e) {
  Selectable::OnPointerDown(e);
  if (!IsInteractable()) return;
  RectTransform* h = handleRect.Get();
  // A press on the track centres the handle on the pointer, as far as the ends allow.
  grab_ = 0.5f;
  if (h && h->ContainsScreenPoint(e.position)) {
    // Taken by the handle: keep the point under the pointer.
    UiPlacement p = PlacementOf(h->gameObject());
    // The hit test above has already ruled out a map without an inverse.
    Vec2 local = p.toScreen.Inverse().Apply(e.position);
    float t = Horizontal() ? (p.rect.w > 0 ? (local.x - p.rect.x) / p.rect.w : 0.5f)
                           : (p.rect.h > 0 ? (local.y - p.rect.y) / p.rect.h : 0.5f);
    grab_ = Clamp01(t);
    return;
  }
  // Pressed on the track: the handle jumps there.
  SetValue(ValueAt(e.position));
}

void ScrollBar::OnDrag(const PointerEventData& e) {
  if (IsInteractable()) SetValue(ValueAt(e.position));
}

}  // namespace eng
