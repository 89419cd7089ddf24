/*
 * Works out where a canvas sits in the window and how large its units are there. RootPlacement is
 * the centre of it: it gives the canvas rectangle and the matrix to window pixels, from the window
 * size in screen space or from the main camera in world space. Constructors and destructors keep a
 * global list of canvases, from which the screen-space draw order is picked and sorted on request.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/engine.h"
#include "engine/scene/reflection.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_renderer.h"

namespace eng {

TC_REGISTER_COMPONENT(Canvas) {
  t.Field("renderMode", &Canvas::renderMode)
      .Field("sortOrder", &Canvas::sortOrder)
      .Field("sortingLayer", &Canvas::sortingLayer)
      .Field("referenceResolution", &Canvas::referenceResolution)
      .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
      .Field("worldCamera", &Canvas::worldCamera);
}

namespace {
std::vector<Canvas*>& Registry() {
  static std::vector<Canvas*> all;
  return all;
}
}  // namespace

Canvas::Canvas() {
  index_ = Registry().size();
  Registry().push_back(this);
}

// Removal fills the gap with the last canvas: destroying index 1 of 4 moves index 3 into slot 1.
// `index_` must follow the move, and the list does not stay in creation order.
Canvas::~Canvas() {
  auto& all = Registry();
  Canvas* last = all.back();
  all[index_] = last;
  last->index_ = index_;
  all.pop_back();
}

const std::vector<Canvas*>& Canvas::All() { return Registry(); }

// Blends the two ratios as logarithms, so doubling one side and halving the other cancel out:
// 2560x360 against 1280x720 at match 0.5 gives logs 1 and -1, hence a scale of 1. A size of 0 or
// less also gives 1.
float Canvas::ScaleFactorFor(Vec2 reference, float match, int w, int h) {
  if (w <= 0 || h <= 0 || reference.x <= 0 || reference.y <= 0) return 1;
  float logW = std::log2(static_cast<float>(w) / reference.x);
  float logH = std::log2(static_cast<float>(h) / reference.y);
  return std::exp2(Lerp(logW, logH, Clamp01(match)));
}

float Canvas::scaleFactor() const {
  if (renderMode == CanvasRenderMode::WorldSpace) {
    Affine2 m;
    Rect r;
    if (!RootPlacement(m, r)) return 1;
    // The determinant is the factor for areas, so its root is the factor for lengths: 4 gives 2. A
    // mirrored axis makes it negative, hence the fabs.
    return std::sqrt(std::fabs(m.Determinant()));
  }
  const ScreenState& s = Engine::Get().screen();
  return ScaleFactorFor(referenceResolution, matchWidthOrHeight, s.width, s.height);
}

Vec2 Canvas::size() const {
  Affine2 m;
  Rect r;
  // The result can be ignored, since the rectangle is filled in even without a camera.
  RootPlacement(m, r);
  return r.size();
}

bool Canvas::isRootCanvas() const {
  for (SceneObject* p = gameObject().parent(); p; p = p->parent())
    if (p->GetComponent<Canvas>()) return false;
  return true;
}

Canvas* Canvas::rootCanvas() {
  Canvas* root = this;
  for (SceneObject* p = gameObject().parent(); p; p = p->parent())
    if (Canvas* c = p->GetComponent<Canvas>()) root = c;
  return root;
}

bool Canvas::RootPlacement(Affine2& toScreen, Rect& rect) const {
  if (renderMode == CanvasRenderMode::WorldSpace) {
    const RectTransform* rt = GetComponent<RectTransform>();
    Vec2 size = rt ? rt->sizeDelta : Vec2{100, 100};
    Vec2 pivot = rt ? rt->pivot : Vec2{0.5f, 0.5f};
    rect = {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
    Camera* cam = Camera::main();
    if (!cam) {
      toScreen = transform().localToWorld();
      return false;
    }
    toScreen = cam->ToScreen() * transform().localToWorld();
    return true;
  }
  const ScreenState& s = Engine::Get().screen();
  float k = ScaleFactorFor(referenceResolution, matchWidthOrHeight, s.width, s.height);
  float w = static_cast<float>(s.width) / k, h = static_cast<float>(s.height) / k;
  rect = {-w / 2, -h / 2, w, h};
  // Centres the origin and flips y. For 1920x1080 and the default reference, k is 1.5 and the top
  // edge, y = 360, lands at -1.5 * 360 + 540 = 0.
  toScreen = {k, 0, 0, -k, static_cast<float>(s.width) / 2, static_cast<float>(s.height) / 2};
  return true;
}

std::vector<Canvas*> Canvas::ScreenCanvasesInDrawOrder() {
  std::vector<Canvas*> out;
  for (Canvas* c : Registry())
    if (c->renderMode == CanvasRenderMode::ScreenSpace && c->isActiveAndEnabled() && c->isRootCanvas())
      out.push_back(c);
  std::sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) {
    if (a->sortOrder != b->sortOrder) return a->sortOrder < b->sortOrder;
    // Ties need this key: the registry's order shifts when canvases are destroyed, and std::sort
    // keeps no order among equals.
    return a->gameObject().creationOrder() < b->gameObject().creationOrder();
  });
  return out;
}

bool Canvas::DrawBounds(Rect& out) {
  if (renderMode != CanvasRenderMode::WorldSpace || !isRootCanvas()) return false;
  const RectTransform* rt = GetComponent<RectTransform>();
  Vec2 size = rt ? rt->sizeDelta : Vec2{100, 100};
  Vec2 pivot = rt ? rt->pivot : Vec2{0.5f, 0.5f};
  Rect r{-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
  const Affine2& m = transform().localToWorld();
  Vec2 c[4] = {m.Apply(r.min()), m.Apply({r.xMax(), r.y}), m.Apply(r.max()), m.Apply({r.x, r.yMax()})};
  out = Rect::Bounding(c, 4);
  // Texts may spill out of their rectangles: keep a margin so they are not cut at the view's edge.
  float margin = std::max(out.w, out.h) * 0.5f;
  // Bounds of 200x100 get a margin of 100 on every side and become 400x300.
  out = {out.x - margin, out.y - margin, out.w + 2 * margin, out.h + 2 * margin};
  return true;
}

void Canvas::Draw(WorldDrawContext& ctx) {
  if (renderMode != CanvasRenderMode::WorldSpace) return;
  // Flushing on both sides keeps what was batched earlier under the canvas and what comes later
  // over it.
  ctx.batch.Flush();
  DrawCanvas(ctx.batch, *this);
  ctx.batch.Flush();
}

}  // namespace eng
