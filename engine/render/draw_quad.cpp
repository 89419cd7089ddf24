#include "engine/render/draw_quad.h"

#include <algorithm>
#include <cmath>
#include <utility>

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

}  // namespace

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
