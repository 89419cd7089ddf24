/*
 * Flattens a canvas's hierarchy into a list of nodes with accumulated placements. Masks go into a
 * second list and link to their parents by index, so a query walks from the innermost outwards
 * until -1. These indices hold only until the next Build, which clears both lists.
 */
#include "engine/ui/ui_tree.h"

#include <cmath>

#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/soft_mask.h"

namespace eng {

bool UiTree::Build(Canvas& c) {
  Affine2 m;
  Rect r;
  bool ok = c.RootPlacement(m, r);
  Build(c, m, r);
  return ok;
}

void UiTree::Build(Canvas& c, const Affine2& toScreen, const Rect& rect) {
  canvas = &c;
  nodes.clear();
  masks.clear();
  // The determinant is the area scale, so its root is the length scale: scaling by 2 on both axes
  // gives 4, hence 2. A zero result falls back to 1.
  pixelsPerUnit = std::sqrt(std::fabs(toScreen.Determinant()));
  if (pixelsPerUnit <= 0) pixelsPerUnit = 1;
  Visit(c.gameObject(), toScreen, rect, -1, true);
}

void UiTree::Visit(SceneObject& o, const Affine2& parentToScreen, const Rect& parentRect, int mask, bool root) {
  if (!o.activeInHierarchy()) return;
  Affine2 toScreen = parentToScreen;
  Rect rect = parentRect;
  if (!root) {
    if (const RectTransform* rt = o.GetComponent<RectTransform>()) {
      Affine2 local;
      rt->Layout(parentRect, local, rect);
      toScreen = parentToScreen * local;
    } else {
      // Without a RectTransform the object moves its space but hands its parent's rectangle on
      // unchanged.
      const Transform& t = o.transform();
      Vec3 s = t.localScale();
      toScreen = parentToScreen * Affine2::TRS(t.localPosition().xy(), t.localRotation(), {s.x, s.y});
    }
  }
  if (RectMask* clip = o.GetComponent<RectMask>(); clip && clip->isActiveAndEnabled()) {
    masks.push_back({nullptr, clip, toScreen.Inverse(), rect, mask});
    mask = static_cast<int>(masks.size()) - 1;
  }
  // On an object with both kinds, the soft mask takes the clip just added as its parent, so both
  // apply to the object and its children.
  if (SoftMask* m = o.GetComponent<SoftMask>(); m && m->isActiveAndEnabled()) {
    masks.push_back({m, nullptr, toScreen.Inverse(), rect, mask});
    mask = static_cast<int>(masks.size()) - 1;
  }
  nodes.push_back({&o, toScreen, rect, mask});
  for (Transform* child : o.transform().children())
    if (!child->gameObject().IsDestroyed()) Visit(child->gameObject(), toScreen, rect, mask, false);
}

bool UiTree::FullyMasked(int mask) const {
  for (int m = mask; m >= 0; m = masks[m].parent)
    if (masks[m].mask && masks[m].mask->HidesAll()) return true;
  return false;
}

bool UiTree::InsideClips(int mask, Vec2 screen) const {
  for (int m = mask; m >= 0; m = masks[m].parent)
    if (masks[m].clip && !masks[m].rect.Contains(masks[m].fromScreen.Apply(screen))) return false;
  return true;
}

}  // namespace eng
