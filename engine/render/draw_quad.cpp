#include "engine/render/draw_quad.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/render/draw_list.h"

namespace eng {

namespace {

// Part of a sprite in picture fractions: s across from its left, t up from its bottom.
struct Part {
  float s0, t0, s1, t1;
  bool empty() const { return s1 <= s0 || t1 <= t0; }
};

Vec2 Bilerp(const Vec2 c[4], float s, float t) {
  Vec2 bottom = c[0] + (c[1] - c[0]) * s, top = c[3] + (c[2] - c[3]) * s;
  return bottom + (top - bottom) * t;
}

// Narrows `part` to what lies inside `clip`, for a sprite whose corners `world` are upright.
void ClipUpright(const Vec2 world[4], const Rect& clip, Part& part) {
  auto narrow = [](float from, float span, float lo, float hi, float& p0, float& p1) {
    if (std::fabs(span) < 1e-9f) return;
    float a = (lo - from) / span, b = (hi - from) / span;
    if (a > b) std::swap(a, b);
    p0 = std::max(p0, a);
    p1 = std::min(p1, b);
  };
  narrow(world[0].x, world[1].x - world[0].x, clip.x, clip.xMax(), part.s0, part.s1);
  narrow(world[0].y, world[3].y - world[0].y, clip.y, clip.yMax(), part.t0, part.t1);
}

void EmitPart(GeometryBatch& batch, Texture* texture, const Vec2 screen[4], const Vec2 uv[4], const Part& p,
              SDL_Color color, bool opaque) {
  if (p.empty()) return;
  if (p.s0 == 0 && p.t0 == 0 && p.s1 == 1 && p.t1 == 1) {
    // The whole sprite, as most are: its own corners, exactly.
    batch.QuadRgba(texture, screen, uv, color, opaque);
    return;
  }
  const Vec2 pos[4] = {Bilerp(screen, p.s0, p.t0), Bilerp(screen, p.s1, p.t0), Bilerp(screen, p.s1, p.t1),
                       Bilerp(screen, p.s0, p.t1)};
  const Vec2 tex[4] = {Bilerp(uv, p.s0, p.t0), Bilerp(uv, p.s1, p.t0), Bilerp(uv, p.s1, p.t1), Bilerp(uv, p.s0, p.t1)};
  batch.QuadRgba(texture, pos, tex, color, opaque);
}

// Takes `hidden` out of every part, leaving up to four parts round each one it overlaps. A part
// cut into too many small ones is left whole: what little it saves would cost more in quads.
void CutAwayPart(std::vector<Part>& parts, const Part& hidden) {
  constexpr size_t kMostParts = 48;
  if (hidden.empty()) return;
  const size_t n = parts.size();
  for (size_t i = 0; i < n && parts.size() + 3 <= kMostParts; ++i) {
    const Part p = parts[i];
    const Part over{std::max(p.s0, hidden.s0), std::max(p.t0, hidden.t0), std::min(p.s1, hidden.s1),
                    std::min(p.t1, hidden.t1)};
    if (over.empty()) continue;
    // Below and above across the part's width, then left and right beside what is hidden.
    parts[i] = {p.s0, p.t0, p.s1, over.t0};
    parts.push_back({p.s0, over.t1, p.s1, p.t1});
    parts.push_back({p.s0, over.t0, over.s0, over.t1});
    parts.push_back({over.s1, over.t0, p.s1, over.t1});
  }
  std::erase_if(parts, [](const Part& p) { return p.empty(); });
}

}  // namespace

void DrawPiecesInto(const DrawQuad& q, const QuadPiece* pieces, size_t count, WorldDrawContext& ctx) {
  Part whole{0, 0, 1, 1};
  if (q.upright) ClipUpright(q.world, ctx.clip, whole);
  if (whole.empty()) return;
  Vec2 screen[4];
  for (int i = 0; i < 4; ++i) screen[i] = ctx.worldToScreen.Apply(q.world[i]);
  static thread_local std::vector<Part> parts;
  static thread_local std::vector<Part> hiddenParts;
  // What each cover hides of the picture, worked out once for all its pieces. What is hidden
  // shrinks by a tenth of a pixel or so, so that rounding never leaves a seam between the edge of
  // a cover and the edge of what is left beside it.
  hiddenParts.clear();
  const float inset = ctx.view.h * 1e-4f;
  for (size_t c = 0; q.upright && c < ctx.coverCount; ++c) {
    const Rect& r = ctx.covers[c];
    if (r.w <= 2 * inset || r.h <= 2 * inset) continue;
    Part hidden{0, 0, 1, 1};
    ClipUpright(q.world, {r.x + inset, r.y + inset, r.w - 2 * inset, r.h - 2 * inset}, hidden);
    if (!hidden.empty()) hiddenParts.push_back(hidden);
  }
  for (size_t k = 0; k < count; ++k) {
    const QuadPiece& piece = pieces[k];
    parts.clear();
    parts.push_back({std::max(whole.s0, piece.s0), std::max(whole.t0, piece.t0), std::min(whole.s1, piece.s1),
                     std::min(whole.t1, piece.t1)});
    if (parts.back().empty()) continue;
    for (const Part& hidden : hiddenParts) CutAwayPart(parts, hidden);
    for (const Part& p : parts) EmitPart(ctx.batch, q.texture, screen, q.uv, p, q.rgba, piece.opaque && q.unfaded);
  }
}

void DrawQuadInto(const DrawQuad& q, WorldDrawContext& ctx) {
  Part whole{0, 0, 1, 1};
  // An upright sprite draws only the part still seen; a turned one draws whole (rare and small).
  if (q.upright) ClipUpright(q.world, ctx.clip, whole);
  if (whole.empty()) return;
  Vec2 screen[4];
  for (int i = 0; i < 4; ++i) screen[i] = ctx.worldToScreen.Apply(q.world[i]);
  Part opaque{std::max(whole.s0, q.s0), std::max(whole.t0, q.t0), std::min(whole.s1, q.s1), std::min(whole.t1, q.t1)};
  if (opaque.empty() || !q.unfaded) {
    EmitPart(ctx.batch, q.texture, screen, q.uv, whole, q.rgba, false);
    return;
  }
  // The opaque part unblended, and the bands around it blended: below and above across the
  // whole width, left and right beside it.
  EmitPart(ctx.batch, q.texture, screen, q.uv, opaque, q.rgba, true);
  EmitPart(ctx.batch, q.texture, screen, q.uv, {whole.s0, whole.t0, whole.s1, opaque.t0}, q.rgba, false);
  EmitPart(ctx.batch, q.texture, screen, q.uv, {whole.s0, opaque.t1, whole.s1, whole.t1}, q.rgba, false);
  EmitPart(ctx.batch, q.texture, screen, q.uv, {whole.s0, opaque.t0, opaque.s0, opaque.t1}, q.rgba, false);
  EmitPart(ctx.batch, q.texture, screen, q.uv, {opaque.s1, opaque.t0, whole.s1, opaque.t1}, q.rgba, false);
}

}  // namespace eng
