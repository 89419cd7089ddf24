#pragma once
// A scroll bar: `value` 0..1 places the handle (a rectangle whose anchors the bar sets) along
// its sliding area (the handle's parent); `size` is the handle's share of that area. Dragging
// the handle or pressing the track moves the value; a change runs onValueChanged and the
// listeners.
#include <functional>
#include <vector>

#include "engine/scene/field_codec.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_call.h"
#include "engine/ui/ui_element.h"

namespace eng {

enum class ScrollBarDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
TC_ENUM_NAMES(ScrollBarDirection, {"LeftToRight", ScrollBarDirection::LeftToRight},
              {"RightToLeft", ScrollBarDirection::RightToLeft}, {"BottomToTop", ScrollBarDirection::BottomToTop},
              {"TopToBottom", ScrollBarDirection::TopToBottom})

class ScrollBar : public Selectable {
 public:
  float value = 0;
  float size = 0.2f;
  int numberOfSteps = 0;  // 0: any value; n >= 2: n evenly spaced values
  ScrollBarDirection direction = ScrollBarDirection::LeftToRight;
  Handle<RectTransform> handleRect;
  std::vector<UiCall> onValueChanged;

  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  int AddListener(std::function<void(float)> listener);
  void RemoveListener(int id);
  void RemoveAllListeners() { listeners_.clear(); }

  const char* elementKind() const override { return "scrollbar"; }
  bool handlesDrag() const override { return true; }
  void OnPointerDown(const PointerEventData& e) override;
  void OnDrag(const PointerEventData& e) override;
  void RefreshVisuals() override;
  void Start() override { RefreshVisuals(); }

 private:
  float Clean(float v) const;
  bool Horizontal() const { return direction == ScrollBarDirection::LeftToRight || direction == ScrollBarDirection::RightToLeft; }
  bool Reversed() const { return direction == ScrollBarDirection::RightToLeft || direction == ScrollBarDirection::TopToBottom; }
  // The value that puts the handle's grabbed point under a window point.
  float ValueAt(Vec2 screen) const;

  float grab_ = 0.5f;  // where along the handle it was taken, 0..1
  std::vector<std::pair<int, std::function<void(float)>>> listeners_;
  int nextId_ = 1;
};

}  // namespace eng
