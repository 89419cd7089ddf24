#pragma once
// The interface's pointer input, run right after input is read each frame: the mouse's left
// button, or finger 0 when the mouse stands in for touches. A press goes to the nearest element
// up from the topmost object hit (screen-space canvases from the highest sort order down, later
// siblings over earlier ones; graphics that are not raycast targets, and points a raycast filter
// rejects, let the pointer through). A click fires on release over the element that took the
// press; moving the pointer far enough turns the press into a drag of the nearest draggable
// element. It also fills the run report's "texts" and "ui" and lets scripted input click
// elements by name.
//
// Keys reach the buttons of the frontmost canvas that shows any (the open panel): Tab (Shift-Tab
// back), Up and Down move the keys' focus among them; Return or Space presses the focused one,
// or else the canvas's default button.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/base/math.h"
#include "engine/scene/engine_system.h"
#include "engine/scene/handle.h"
#include "engine/ui/ui_element.h"

namespace eng {

class Button;
class Canvas;
class SceneObject;
class UiElement;

class UiEventSystem final : public EngineSystem {
 public:
  // Window pixels the pointer must move before a press becomes a drag.
  static constexpr float kDragThreshold = 10;

  UiEventSystem();
  ~UiEventSystem() override;

  void AfterInput() override;

  struct Hit {
    SceneObject* object = nullptr;
    Canvas* canvas = nullptr;
  };
  // The topmost interface object under a window point.
  static Hit Raycast(Vec2 screen);
  // The nearest element from `object` up that takes presses (or drags).
  static UiElement* PressHandler(SceneObject* object);
  static UiElement* DragHandler(SceneObject* object);

  // Whether the pointer was over an interface object when it was last read.
  bool pointerOverInterface() const { return overInterface_; }
  // True while the pointer is pressed, and on the frame it is released, when the press began on
  // an interface object: the interface took it, and the world under it must not see it.
  bool pressTakenByInterface() const { return pressTaken_; }
  // The same for the running engine's event system (false when it has none).
  static bool PressTakenByInterfaceNow();
  // The button the keys have picked, if any; the same for the running engine's event system.
  Button* focused() const;
  static Button* FocusedNow();
  UiElement* pressed() const;

  // The centre (window pixels) of a visible element with that object name: elements that take
  // input first, then any visible graphic.
  static std::optional<Vec2> LocateElement(const std::string& name);
  // Every visible text: [{"name", "text"}].
  static nlohmann::json TextsReport();
  // Every visible element that takes input: [{"name", "kind", "text", "rect": [x, y, w, h], "interactable"}].
  static nlohmann::json ElementsReport();

 private:
  void PointerDown(Vec2 at);
  void PointerMove(Vec2 at);
  void PointerUp(Vec2 at);
  void Hover(Vec2 at);
  void Keys();
  void MoveFocus(const std::vector<Button*>& buttons, int step);
  PointerEventData Event(Vec2 at);

  bool down_ = false;
  bool dragging_ = false;
  bool pressCancelled_ = false;
  bool pressDelivered_ = false;
  bool overInterface_ = false;
  bool pressTaken_ = false;
  bool releasedThisFrame_ = false;
  Handle<Button> focus_;
  Vec2 pressAt_{}, lastAt_{};
  double pressTime_ = 0;
  Vec2 lastHover_{-1e9f, -1e9f};
  Handle<UiElement> press_, drag_, hover_;
};

}  // namespace eng
