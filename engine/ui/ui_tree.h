#pragma once
// One canvas's active objects in drawing order (parents before children, children in order),
// each with its placement in window pixels and the soft masks that cover it. Drawing walks it
// forwards; hit testing walks it backwards (later siblings are on top).
#include <vector>

#include "engine/render/rect.h"
#include "engine/scene/scene_object.h"

namespace eng {

class Canvas;
class RectMask;
class SoftMask;

struct UiMaskNode {
  SoftMask* mask;      // a soft mask, or null for a
  RectMask* clip;      // rectangle that clips what lies outside it
  Affine2 fromScreen;  // window pixels to the mask's own space
  Rect rect;           // the mask's rectangle in its own space
  int parent;          // the mask around this one, or -1
};

struct UiNode {
  SceneObject* object;
  Affine2 toScreen;  // own space (canvas units, y up) to window pixels
  Rect rect;         // own rectangle
  int mask;          // innermost soft mask over it (its own included), or -1
};

class UiTree {
 public:
  // False when the canvas cannot be placed (a world-space canvas with no camera).
  bool Build(Canvas& canvas);
  // Builds with a given placement of the canvas's own space.
  void Build(Canvas& canvas, const Affine2& toScreen, const Rect& rect);

  Canvas* canvas = nullptr;
  float pixelsPerUnit = 1;  // window pixels per canvas unit, for sizing text
  std::vector<UiNode> nodes;
  std::vector<UiMaskNode> masks;

  // True when a mask in the chain hides everything (cut off completely).
  bool FullyMasked(int mask) const;
  // False when a clipping rectangle in the chain leaves the window point out.
  bool InsideClips(int mask, Vec2 screen) const;

 private:
  void Visit(SceneObject& o, const Affine2& toScreen, const Rect& rect, int mask, bool root);
};

}  // namespace eng
