#pragma once
// Cuts away part of its object's graphics and of everything under it. `cutOff` runs from 0
// (all shown) to 1 (all cut away). In the sweeping modes the cut moves across the mask's
// rectangle in the mode's direction, with a soft edge `softness` wide (a fraction of the
// rectangle), or a hard one when `hardBlend` is set; in Alpha mode the content fades out
// evenly (hard: shown until the cut-off reaches 1).
#include <vector>

#include "engine/render/geometry_batch.h"
#include "engine/scene/component.h"
#include "engine/scene/field_codec.h"
#include "engine/ui/ui_tree.h"

namespace eng {

enum class SoftMaskMode { Alpha, LeftToRight, RightToLeft, BottomToTop, TopToBottom };
TC_ENUM_NAMES(SoftMaskMode, {"Alpha", SoftMaskMode::Alpha}, {"LeftToRight", SoftMaskMode::LeftToRight},
              {"RightToLeft", SoftMaskMode::RightToLeft}, {"BottomToTop", SoftMaskMode::BottomToTop},
              {"TopToBottom", SoftMaskMode::TopToBottom})

class SoftMask : public Component {
 public:
  float cutOff = 0;
  bool hardBlend = false;
  SoftMaskMode mode = SoftMaskMode::LeftToRight;
  float softness = 0.2f;

  float clampedCutOff() const { return Clamp01(cutOff); }
  bool HidesAll() const { return clampedCutOff() >= 1; }
  bool ShowsAll() const { return clampedCutOff() <= 0; }

  // How much of a point of the mask's own space is shown, 0..1.
  float Coverage(const Rect& rect, Vec2 local) const;
  // Cuts a convex polygon (window pixels) into the shown pieces, with their alpha lowered where
  // the edge is soft. Also does the clipping of a RectMask node.
  static void Cut(const UiMaskNode& node, const std::vector<Vertex2>& polygon, std::vector<std::vector<Vertex2>>& out);
};

// Clips what its object and the objects under it draw to its rectangle (a scrolling list, a
// credits roll); pointer presses outside the rectangle do not reach them either.
class RectMask : public Component {};

}  // namespace eng
