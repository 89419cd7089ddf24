#pragma once
// An interface element that takes pointer input (buttons, toggles, scroll bars, paged views).
// The event system finds, for a press, the nearest element up from the object hit that takes
// presses, and for a drag the nearest that takes drags, and calls them here.
#include "engine/base/math.h"
#include "engine/scene/component.h"

namespace eng {

class Graphic;

struct PointerEventData {
  Vec2 position;       // window pixels
  Vec2 pressPosition;  // where the press began
  Vec2 delta;          // since the last event
  double time = 0;     // real time
  double pressTime = 0;  // real time of the press
};

class UiElement : public Component {
 public:
  // "button", "toggle", "scrollbar", "paged view": the kind the run report names.
  virtual const char* elementKind() const = 0;
  virtual bool IsInteractable() const { return isActiveAndEnabled(); }
  virtual bool handlesPress() const { return false; }
  virtual bool handlesDrag() const { return false; }
  // True when a pointer over its rectangle reaches it without any graphic there.
  virtual bool catchesPointer() const { return false; }

  virtual void OnPointerEnter() {}
  virtual void OnPointerExit() {}
  virtual void OnPointerDown(const PointerEventData&) {}
  // The press ended (released, or taken over by a drag).
  virtual void OnPointerUp(const PointerEventData&) {}
  // Released over the element that took the press.
  virtual void OnPointerClick(const PointerEventData&) {}
  virtual void OnBeginDrag(const PointerEventData&) {}
  virtual void OnDrag(const PointerEventData&) {}
  virtual void OnEndDrag(const PointerEventData&) {}

  // Brings tints, handles and checkmarks up to date with the element's state; called before
  // each draw and after input.
  virtual void RefreshVisuals() {}
};

// An element with the standard look: its target graphic (the Image on its object unless set)
// is tinted by state.
class Selectable : public UiElement {
 public:
  bool interactable = true;
  Handle<Graphic> targetGraphic;
  Color normalColor = Color::White();
  Color highlightedColor = Color(0.96f, 0.96f, 0.96f, 1);
  Color pressedColor = Color(0.78f, 0.78f, 0.78f, 1);
  Color disabledColor = Color(0.78f, 0.78f, 0.78f, 0.5f);
  // The warm tint of the element the keys (or a pad's D-pad) have picked.
  Color focusedColor = Color(1, 0.9f, 0.62f, 1);

  bool IsInteractable() const override { return interactable && isActiveAndEnabled(); }
  bool handlesPress() const override { return true; }
  bool isPressed() const { return pressed_; }
  bool isHighlighted() const { return hovered_; }
  bool isFocused() const { return focused_; }
  void SetFocused(bool on) { focused_ = on; }
  // The tint the state calls for now.
  Color StateTint() const;
  Graphic* tintTarget() const;

  void OnPointerEnter() override { hovered_ = true; }
  void OnPointerExit() override { hovered_ = false; }
  void OnPointerDown(const PointerEventData&) override { pressed_ = true; }
  void OnPointerUp(const PointerEventData&) override { pressed_ = false; }
  // A switched-off element looks as it does at rest.
  void OnDisable() override;
  void RefreshVisuals() override;

 protected:
  bool pressed_ = false;
  bool hovered_ = false;
  bool focused_ = false;
};

}  // namespace eng
