#pragma once
// A rectangle laid out inside its parent's rectangle: anchors (fractions of the parent's
// rectangle), a pivot (fraction of its own), an anchored position (the pivot's offset from the
// anchors' reference point) and a size delta (the size beyond the anchors' span). Canvas units,
// y up. The object's local scale and z rotation turn and scale the rectangle about its pivot.
// The anchored position is kept as the object's local x and y, so tweens and shakes of the
// local position move interface objects as expected.
#include "engine/render/rect.h"
#include "engine/scene/component.h"

namespace eng {

class Canvas;

class RectTransform : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 sizeDelta{100, 100};

  Vec2 anchoredPosition() const { return transform().localPosition().xy(); }
  void SetAnchoredPosition(Vec2 p);

  // The placement inside a parent rectangle given in the parent's own space: the map from this
  // rectangle's space (origin at its pivot) to the parent's, and the rectangle in its own space.
  void Layout(const Rect& parentRect, Affine2& localToParent, Rect& ownRect) const;

  // From the live hierarchy.
  Rect rect() const;
  Vec2 size() const { return rect().size(); }
  // Own space to window pixels (y down).
  Affine2 LocalToScreen() const;
  // Corners in window pixels: bottom left, bottom right, top right, top left of the rectangle.
  void ScreenCorners(Vec2 out[4]) const;
  // The bounding box in window pixels, top left origin.
  Rect ScreenRect() const;
  bool ContainsScreenPoint(Vec2 screen) const;
  Vec2 ScreenToLocal(Vec2 screen) const;
  // Sets the size along one axis (0 x, 1 y) whatever the anchors' span is.
  void SetSizeWithCurrentAnchors(int axis, float size);
  Canvas* canvas() const;
};

// Where any object of an interface tree is: its own space to window pixels and its rectangle.
// Objects without a RectTransform fill their parent's rectangle at their local position.
struct UiPlacement {
  Affine2 toScreen;
  Rect rect;
  Canvas* canvas = nullptr;  // the root canvas; null when the object is under none
};
UiPlacement PlacementOf(const SceneObject& object);

}  // namespace eng
