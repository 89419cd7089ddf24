#pragma once
// The interface's pointer input, run right after input is read each frame: the mouse's left
// button, or finger 0 when the mouse stands in for touches. A press goes to the nearest element
// up from the topmost object hit (screen-space canvases from the highest sort order down, later
// siblings over earlier ones; graphics that are not raycast targets, and points a raycast filter
// rejects, let the pointer through). A click fires on release over the element that took the
// press; moving the pointer far enough turns the press into a drag of the nearest draggable
// element. It also fills the run report's "texts" and "ui" and lets scripted input click
// elements by name.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/base/math.h"
#include "engine/scene/engine_system.h"
#include "engine/scene/handle.h"
#include "engine/ui/ui_element.h"

namespace eng {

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
  PointerEventData Event(Vec2 at);

  bool down_ = false;
  bool dragging_ = false;
  bool pressCancelled_ = false;
  bool pressDelivered_ = false;
  bool overInterface_ = false;
  Vec2 pressAt_{}, lastAt_{};
  Vec2 lastHover_{-1e9f, -1e9f};
  Handle<UiElement> press_, drag_, hover_;
};

}  // namespace eng
