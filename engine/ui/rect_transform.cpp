/*
 * Turns anchors, pivot, size delta and the object's local transform into a place in the window.
 * PlacementOf climbs to the root canvas, or to an object with no parent, then composes one map per
 * level on the way back down, with Layout doing the step for each RectTransform. The rectangle and
 * screen queries all go through it and keep no result, so they follow the hierarchy as it is now,
 * and each call costs a walk up the tree.
 */
#include "engine/ui/rect_transform.h"

#include "engine/scene/reflection.h"
#include "engine/ui/canvas.h"

namespace eng {

TC_REGISTER_COMPONENT(RectTransform) {
  t.Field("anchorMin", &RectTransform::anchorMin)
      .Field("anchorMax", &RectTransform::anchorMax)
      .Field("pivot", &RectTransform::pivot)
      .Field("sizeDelta", &RectTransform::sizeDelta)
      .FieldFn("anchoredPosition", [](RectTransform& rt, const nlohmann::json& j, FieldReader& r) {
        // The position has no member of its own to bind, so it is read here and passed on to the
        // transform.
        Vec2 p;
        FieldCodec<Vec2>::Read(j, p, r);
        rt.SetAnchoredPosition(p);
      });
}

void RectTransform::SetAnchoredPosition(Vec2 p) {
  Vec3 l = transform().localPosition();
  // Only x and y belong to the layout; the object's depth is carried over.
  transform().SetLocalPosition({p.x, p.y, l.z});
}

void RectTransform::Layout(const Rect& parent, Affine2& localToParent, Rect& own) const {
  Vec2 aMin{parent.x + anchorMin.x * parent.w, parent.y + anchorMin.y * parent.h};
  Vec2 aMax{parent.x + anchorMax.x * parent.w, parent.y + anchorMax.y * parent.h};
  // Anchors 0 and 1 in a parent 200 wide with a sizeDelta.x of -20 give 200 - 20 = 180; equal
  // anchors leave sizeDelta as the whole size.
  Vec2 size = (aMax - aMin) + sizeDelta;
  Vec2 reference{Lerp(aMin.x, aMax.x, pivot.x), Lerp(aMin.y, aMax.y, pivot.y)};
  Vec2 at = reference + anchoredPosition();
  Vec3 s = transform().localScale();
  localToParent = Affine2::TRS(at, transform().localRotation(), {s.x, s.y});
  // The pivot is the origin of this space: a width of 100 with pivot 0.5 runs from -50 to 50.
  own = {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

UiPlacement PlacementOf(const SceneObject& o) {
  // A root canvas ends the climb and supplies its own placement. A nested canvas falls through and
  // is laid out like any other object.
  if (const Canvas* c = o.GetComponent<Canvas>(); c && c->isRootCanvas()) {
    UiPlacement p;
    c->RootPlacement(p.toScreen, p.rect);
    p.canvas = const_cast<Canvas*>(c);
    return p;
  }
  SceneObject* parent = o.parent();
  if (!parent) {
    // Under no canvas: its own numbers, as if on a canvas of scale 1 at the window's origin.
    UiPlacement p;
    if (const RectTransform* rt = o.GetComponent<RectTransform>()) rt->Layout({}, p.toScreen, p.rect);
    return p;
  }
  UiPlacement p = PlacementOf(*parent);
  if (const RectTransform* rt = o.GetComponent<RectTransform>()) {
    Affine2 local;
    Rect own;
    rt->Layout(p.rect, local, own);
    // The parent's map stands on the left, so a point goes through the local map first.
    p.toScreen = p.toScreen * local;
    // Children are anchored to this rectangle, no longer to the one further up.
    p.rect = own;
  } else {
    const Transform& t = o.transform();
    Vec3 s = t.localScale();
    // p.rect keeps the parent's numbers, now read in this object's space, so children still have a
    // rectangle to anchor to.
    p.toScreen = p.toScreen * Affine2::TRS(t.localPosition().xy(), t.localRotation(), {s.x, s.y});
  }
  return p;
}

Rect RectTransform::rect() const { return PlacementOf(gameObject()).rect; }

Affine2 RectTransform::LocalToScreen() const { return PlacementOf(gameObject()).toScreen; }

void RectTransform::ScreenCorners(Vec2 out[4]) const {
  UiPlacement p = PlacementOf(gameObject());
  const Rect& r = p.rect;
  out[0] = p.toScreen.Apply({r.x, r.y});
  out[1] = p.toScreen.Apply({r.xMax(), r.y});
  out[2] = p.toScreen.Apply({r.xMax(), r.yMax()});
  out[3] = p.toScreen.Apply({r.x, r.yMax()});
}

Rect RectTransform::ScreenRect() const {
  Vec2 c[4];
  ScreenCorners(c);
  // A turned rectangle has no corner that is sure to be the least or greatest, so all four are
  // bounded.
  return Rect::Bounding(c, 4);
}

Vec2 RectTransform::ScreenToLocal(Vec2 screen) const { return LocalToScreen().Inverse().Apply(screen); }

bool RectTransform::ContainsScreenPoint(Vec2 screen) const {
  UiPlacement p = PlacementOf(gameObject());
  // A scale of 0 on an axis flattens the rectangle and leaves no inverse to take, so nothing hits
  // it.
  if (p.toScreen.Determinant() == 0) return false;
  return p.rect.Contains(p.toScreen.Inverse().Apply(screen));
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
  SceneObject* parent = gameObject().parent();
  Rect pr = parent ? PlacementOf(*parent).rect : Rect{};
  // Solves Layout's size formula for sizeDelta: a size of 150 with anchors 0.25 and 0.75 in a
  // parent 200 wide needs 150 - 100 = 50.
  if (axis == 0) sizeDelta.x = size - (anchorMax.x - anchorMin.x) * pr.w;
  else sizeDelta.y = size - (anchorMax.y - anchorMin.y) * pr.h;
}

Canvas* RectTransform::canvas() const {
  for (const SceneObject* o = &gameObject(); o; o = o->parent())
    if (Canvas* c = o->GetComponent<Canvas>(); c && c->isRootCanvas()) return c;
  return nullptr;
}

}  // namespace eng
