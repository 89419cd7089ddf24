/*
 * Hides parts of drawn polygons by giving each vertex a sweep value m, which grows across the
 * mask's rectangle in the mode's direction, and slicing at thresholds of m. Keep does each slice,
 * and Cut chains slices for a clipping rectangle, a hard edge or a soft one. Coverage answers the
 * same question for a single point, so its edge formula and the one in Cut have to change
 * together.
 */
#include "engine/ui/soft_mask.h"

#include <algorithm>

#include "engine/scene/reflection.h"

namespace eng {

TC_REGISTER_COMPONENT(RectMask) {}

TC_REGISTER_COMPONENT(SoftMask) {
  t.Field("cutOff", &SoftMask::cutOff)
      .Field("hardBlend", &SoftMask::hardBlend)
      .Field("mode", &SoftMask::mode)
      .Field("softness", &SoftMask::softness);
}

namespace {

struct MaskedVertex {
  Vertex2 v;
  float m;  // the mask's sweep value at the vertex
};

MaskedVertex Between(const MaskedVertex& a, const MaskedVertex& b, float t) {
  // The sweep is linear along an edge, so position, texture coordinates and colour share one
  // fraction: from m 0.2 to 0.6, a cut at 0.3 lies at 0.25.
  float k = (b.m == a.m) ? 0.0f : (t - a.m) / (b.m - a.m);
  MaskedVertex r;
  r.v.pos = Vec2::Lerp(a.v.pos, b.v.pos, k);
  r.v.uv = Vec2::Lerp(a.v.uv, b.v.uv, k);
  r.v.color = Color::Lerp(a.v.color, b.v.color, k);
  // Set to t itself and not interpolated, so a later test against the same threshold counts the
  // point as inside.
  r.m = t;
  return r;
}

// Keeps the part of a convex polygon on one side of m = t.
void Keep(const std::vector<MaskedVertex>& in, float t, bool above, std::vector<MaskedVertex>& out) {
  // The output is emptied before the input is read, so the two must be different vectors.
  out.clear();
  size_t n = in.size();
  for (size_t i = 0; i < n; ++i) {
    const MaskedVertex& cur = in[i];
    // The first vertex is paired with the last, which closes the polygon.
    const MaskedVertex& prev = in[(i + n - 1) % n];
    bool curIn = above ? cur.m >= t : cur.m <= t;
    bool prevIn = above ? prev.m >= t : prev.m <= t;
    // The crossing goes in before the current vertex, which keeps the outline in order.
    if (curIn != prevIn) out.push_back(Between(prev, cur, t));
    if (curIn) out.push_back(cur);
  }
  // One or two points left by a grazing cut have no area to draw.
  if (out.size() < 3) out.clear();
}

float Sweep(SoftMaskMode mode, const Rect& rect, Vec2 local) {
  // Not clamped: points outside the rectangle get values below 0 or above 1, which the clipping
  // relies on. A side of length zero gives 0.
  float u = rect.w != 0 ? (local.x - rect.x) / rect.w : 0;
  float v = rect.h != 0 ? (local.y - rect.y) / rect.h : 0;
  switch (mode) {
    case SoftMaskMode::LeftToRight: return u;
    case SoftMaskMode::RightToLeft: return 1 - u;
    case SoftMaskMode::BottomToTop: return v;
    case SoftMaskMode::TopToBottom: return 1 - v;
    case SoftMaskMode::Alpha: return 1;
  }
  return 1;
}

std::vector<Vertex2> Strip(const std::vector<MaskedVertex>& in) {
  std::vector<Vertex2> out;
  out.reserve(in.size());
  for (const auto& mv : in) out.push_back(mv.v);
  return out;
}

}  // namespace

float SoftMask::Coverage(const Rect& rect, Vec2 local) const {
  float c = clampedCutOff();
  // A cut-off of 0.3 leaves 0.7 everywhere when soft; hard stays at 1 until the cut-off is full.
  if (mode == SoftMaskMode::Alpha) return hardBlend ? (c < 1 ? 1.0f : 0.0f) : 1 - c;
  float m = Sweep(mode, rect, local);
  if (c <= 0) return 1;
  if (c >= 1) return 0;
  if (hardBlend) return m >= c ? 1.0f : 0.0f;
  // The floor keeps the division below from being by zero when softness is 0 or negative.
  float s = std::max(softness, 1e-4f);
  // The soft edge starts wholly before the rectangle at 0 and ends wholly past it at 1.
  float e = c * (1 + s) - s;
  // With cut-off 0.5 and softness 0.2, e is 0.4: a point at m = 0.4 is hidden, at 0.5 half shown
  // and from 0.6 fully shown.
  return Clamp01((m - e) / s);
}

void SoftMask::Cut(const UiMaskNode& node, const std::vector<Vertex2>& polygon, std::vector<std::vector<Vertex2>>& out) {
  if (!node.mask) {
    // A clipping rectangle: keep what lies inside its four sides.
    std::vector<MaskedVertex> a, b;
    for (const Vertex2& v : polygon) a.push_back({v, Sweep(SoftMaskMode::LeftToRight, node.rect, node.fromScreen.Apply(v.pos))});
    Keep(a, 0, true, b);
    Keep(b, 1, false, a);
    // After the horizontal cuts m still holds the horizontal sweep, so it is worked out anew for
    // the surviving and the added points.
    for (auto& mv : a) mv.m = Sweep(SoftMaskMode::BottomToTop, node.rect, node.fromScreen.Apply(mv.v.pos));
    Keep(a, 0, true, b);
    Keep(b, 1, false, a);
    if (!a.empty()) out.push_back(Strip(a));
    return;
  }
  const SoftMask& mask = *node.mask;
  float c = mask.clampedCutOff();
  // Pieces are appended to out, so adding none is how a polygon disappears.
  if (c >= 1) return;
  if (c <= 0) {
    out.push_back(polygon);
    return;
  }
  if (mask.mode == SoftMaskMode::Alpha) {
    std::vector<Vertex2> faded = polygon;
    float k = mask.hardBlend ? 1.0f : 1 - c;
    // Multiplied into the alpha already there, so fades from several masks combine.
    for (auto& v : faded) v.color.a *= k;
    out.push_back(std::move(faded));
    return;
  }
  std::vector<MaskedVertex> in;
  in.reserve(polygon.size());
  for (const Vertex2& v : polygon) in.push_back({v, Sweep(mask.mode, node.rect, node.fromScreen.Apply(v.pos))});

  std::vector<MaskedVertex> shown, edge, tmp;
  if (mask.hardBlend) {
    Keep(in, c, true, shown);
    if (!shown.empty()) out.push_back(Strip(shown));
    return;
  }
  float s = std::max(mask.softness, 1e-4f);
  float e = c * (1 + s) - s;
  // Wholly shown beyond the soft edge...
  Keep(in, e + s, true, shown);
  if (!shown.empty()) out.push_back(Strip(shown));
  // ...and fading across it: the coverage is linear in m, so per-vertex alpha is exact.
  Keep(in, e, true, tmp);
  if (tmp.empty()) return;
  // Cutting at e + s leaves a band that meets the fully shown piece along one line, where its
  // alpha factor is 1, so no step shows between them.
  Keep(tmp, e + s, false, edge);
  if (edge.empty()) return;
  // Vertices on the line m = e get factor 0 and those at e + s get 1.
  for (auto& mv : edge) mv.v.color.a *= Clamp01((mv.m - e) / s);
  out.push_back(Strip(edge));
}

}  // namespace eng
