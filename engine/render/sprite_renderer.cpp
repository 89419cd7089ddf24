#include "engine/render/sprite_renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/render/texture.h"
#include "engine/scene/reflection.h"

namespace eng {

TC_REGISTER_COMPONENT(SpriteRenderer) {
  t.Field("sprite", &SpriteRenderer::sprite)
      .Field("color", &SpriteRenderer::color)
      .Field("sortingLayer", &SpriteRenderer::sortingLayer)
      .Field("order", &SpriteRenderer::order)
      .Field("flipX", &SpriteRenderer::flipX)
      .Field("flipY", &SpriteRenderer::flipY);
}

void SpriteQuad(const Sprite& s, bool flipX, bool flipY, Vec2 local[4], Vec2 uv[4]) {
  Vec2 size = s.worldSize();
  float x0 = -s.pivot.x * size.x, x1 = x0 + size.x;
  float y0 = -s.pivot.y * size.y, y1 = y0 + size.y;
  // A flip mirrors the picture about the pivot, as a negative scale would.
  if (flipX) x0 = -x0, x1 = -x1;
  if (flipY) y0 = -y0, y1 = -y1;
  local[0] = {x0, y0};
  local[1] = {x1, y0};
  local[2] = {x1, y1};
  local[3] = {x0, y1};
  float tw = s.texture ? static_cast<float>(s.texture->width()) : 1.0f;
  float th = s.texture ? static_cast<float>(s.texture->height()) : 1.0f;
  float u0 = s.x / tw, u1 = (s.x + s.w) / tw;
  float vTop = s.y / th, vBottom = (s.y + s.h) / th;
  uv[0] = {u0, vBottom};
  uv[1] = {u1, vBottom};
  uv[2] = {u1, vTop};
  uv[3] = {u0, vTop};
}

void DrawSprite(GeometryBatch& batch, const Sprite& sprite, const Affine2& localToScreen, const Color& color, bool flipX,
                bool flipY) {
  if (!sprite.texture || color.a <= 0) return;
  Vec2 local[4], uv[4], screen[4];
  SpriteQuad(sprite, flipX, flipY, local, uv);
  for (int i = 0; i < 4; ++i) screen[i] = localToScreen.Apply(local[i]);
  batch.Quad(sprite.texture.get(), screen, uv, color);
}

const SpriteRenderer::Quad& SpriteRenderer::CurrentQuad() const {
  if (quad_.raw != sprite.get() || quad_.flipX != flipX || quad_.flipY != flipY || quad_.sprite.expired()) {
    quad_.sprite = sprite;
    quad_.raw = sprite.get();
    quad_.flipX = flipX;
    quad_.flipY = flipY;
    quad_.texture = sprite->texture.get();
    quad_.worldVersion = 0;
    SpriteQuad(*sprite, flipX, flipY, quad_.local, quad_.uv);
    const SpriteOpaque& o = sprite->opaque;
    quad_.s0 = quad_.s1 = quad_.t0 = quad_.t1 = 0;
    if (!o.empty() && sprite->w > 0 && sprite->h > 0) {
      float w = static_cast<float>(sprite->w), h = static_cast<float>(sprite->h);
      quad_.s0 = std::clamp(static_cast<float>(o.x) / w, 0.0f, 1.0f);
      quad_.s1 = std::clamp(static_cast<float>(o.x + o.w) / w, 0.0f, 1.0f);
      quad_.t0 = std::clamp(1.0f - static_cast<float>(o.y + o.h) / h, 0.0f, 1.0f);
      quad_.t1 = std::clamp(1.0f - static_cast<float>(o.y) / h, 0.0f, 1.0f);
    }
    quad_.pieces.clear();
    if (sprite->w > 0 && sprite->h > 0) {
      const float w = static_cast<float>(sprite->w), h = static_cast<float>(sprite->h);
      for (const SpritePiece& p : sprite->pieces)
        quad_.pieces.push_back({std::clamp(static_cast<float>(p.x) / w, 0.0f, 1.0f),
                                std::clamp(1.0f - static_cast<float>(p.y + p.h) / h, 0.0f, 1.0f),
                                std::clamp(static_cast<float>(p.x + p.w) / w, 0.0f, 1.0f),
                                std::clamp(1.0f - static_cast<float>(p.y) / h, 0.0f, 1.0f), p.opaque});
    }
    // Const here, but only the cached look of the sprite changes with it.
    const_cast<SpriteRenderer*>(this)->SetMayCover(quad_.s1 > quad_.s0 && quad_.t1 > quad_.t0);
  }
  return quad_;
}

const SpriteRenderer::Quad& SpriteRenderer::PlacedQuad() const {
  const Quad& q = CurrentQuad();
  const Transform& t = transform();
  if (q.worldVersion != 0 && q.worldVersion == t.worldVersion()) return q;
  quad_.toWorld = t.localToWorld();
  for (int i = 0; i < 4; ++i) quad_.world[i] = quad_.toWorld.Apply(quad_.local[i]);
  quad_.worldVersion = t.worldVersion();  // read after localToWorld(), which cleans but never bumps it
  return quad_;
}

bool SpriteRenderer::Unfaded() const { return color.a >= 1.0f - 0.5f / 255.0f; }

bool SpriteRenderer::WorldCorners(Vec2 out[4]) const {
  if (!sprite) return false;
  const Quad& q = PlacedQuad();
  for (int i = 0; i < 4; ++i) out[i] = q.world[i];
  return true;
}

Rect SpriteRenderer::bounds() const {
  Vec2 c[4];
  if (!WorldCorners(c)) return {transform().position().x, transform().position().y, 0, 0};
  return Rect::Bounding(c, 4);
}

namespace {

// Part of a sprite in picture fractions: s across from its left, t up from its bottom.
struct Part {
  float s0, t0, s1, t1;
  bool empty() const { return s1 <= s0 || t1 <= t0; }
};

// An alpha that rounds to nothing draws nothing.
constexpr float kUnseenAlpha = 0.5f / 255.0f;

Vec2 Bilerp(const Vec2 c[4], float s, float t) {
  Vec2 bottom = c[0] + (c[1] - c[0]) * s, top = c[3] + (c[2] - c[3]) * s;
  return bottom + (top - bottom) * t;
}

// Neither turned nor sheared: picture x runs along world x and picture y along world y.
bool Upright(const Affine2& m) { return std::fabs(m.b) < 1e-6f && std::fabs(m.c) < 1e-6f; }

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

void EmitPart(GeometryBatch& batch, Texture* texture, const Vec2 screen[4], const Vec2 uv[4], const Part& p,
              const Color& color, bool opaque) {
  if (p.empty()) return;
  if (p.s0 == 0 && p.t0 == 0 && p.s1 == 1 && p.t1 == 1) {
    // The whole sprite, as most are: its own corners, exactly.
    batch.Quad(texture, screen, uv, color, opaque);
    return;
  }
  const Vec2 pos[4] = {Bilerp(screen, p.s0, p.t0), Bilerp(screen, p.s1, p.t0), Bilerp(screen, p.s1, p.t1),
                       Bilerp(screen, p.s0, p.t1)};
  const Vec2 tex[4] = {Bilerp(uv, p.s0, p.t0), Bilerp(uv, p.s1, p.t0), Bilerp(uv, p.s1, p.t1), Bilerp(uv, p.s0, p.t1)};
  batch.Quad(texture, pos, tex, color, opaque);
}

}  // namespace

bool SpriteRenderer::OpaqueBounds(Rect& out) {
  if (!sprite || !Unfaded()) return false;
  const Quad& q = PlacedQuad();
  if (!q.texture || q.s1 <= q.s0 || q.t1 <= q.t0) return false;
  if (!Upright(q.toWorld)) return false;
  const Vec2 c[2] = {Bilerp(q.world, q.s0, q.t0), Bilerp(q.world, q.s1, q.t1)};
  out = Rect::Bounding(c, 2);
  return true;
}

void SpriteRenderer::MoreOpaqueBounds(std::vector<Rect>& out) {
  if (!sprite || !Unfaded()) return;
  const Quad& q = PlacedQuad();
  if (!q.texture || q.pieces.empty() || !Upright(q.toWorld)) return;
  for (const Piece& p : q.pieces) {
    if (!p.opaque) continue;
    const Vec2 c[2] = {Bilerp(q.world, p.s0, p.t0), Bilerp(q.world, p.s1, p.t1)};
    out.push_back(Rect::Bounding(c, 2));
  }
}

bool SpriteRenderer::DrawBounds(Rect& out) {
  if (!sprite || color.a < kUnseenAlpha) return false;
  const Quad& q = PlacedQuad();
  if (!q.texture) return false;
  out = Rect::Bounding(q.world, 4);
  return true;
}

void SpriteRenderer::Draw(WorldDrawContext& ctx) {
  if (!sprite || color.a < kUnseenAlpha) return;
  const Quad& q = PlacedQuad();
  if (!q.texture) return;
  Vec2 screen[4];
  Part whole{0, 0, 1, 1};
  // An upright sprite draws only the part still seen; a turned one draws whole (rare and small).
  if (Upright(q.toWorld)) ClipUpright(q.world, ctx.clip, whole);
  if (whole.empty()) return;
  for (int i = 0; i < 4; ++i) screen[i] = ctx.worldToScreen.Apply(q.world[i]);
  if (!q.pieces.empty()) {
    // A big picture in pieces: each piece less what the opaque drawables in front hide.
    const bool unfaded = Unfaded();
    const bool upright = Upright(q.toWorld);
    static thread_local std::vector<Part> parts;
    // What is hidden shrinks by a tenth of a pixel or so, so that rounding never leaves a seam
    // between the edge of a cover and the edge of what is left beside it.
    const float inset = ctx.view.h * 1e-4f;
    for (const Piece& piece : q.pieces) {
      parts.clear();
      parts.push_back({std::max(whole.s0, piece.s0), std::max(whole.t0, piece.t0), std::min(whole.s1, piece.s1),
                       std::min(whole.t1, piece.t1)});
      if (parts.back().empty()) continue;
      for (size_t c = 0; upright && c < ctx.coverCount; ++c) {
        const Rect& r = ctx.covers[c];
        if (r.w <= 2 * inset || r.h <= 2 * inset) continue;
        Part hidden{0, 0, 1, 1};
        ClipUpright(q.world, {r.x + inset, r.y + inset, r.w - 2 * inset, r.h - 2 * inset}, hidden);
        CutAwayPart(parts, hidden);
      }
      for (const Part& p : parts) EmitPart(ctx.batch, q.texture, screen, q.uv, p, color, piece.opaque && unfaded);
    }
    return;
  }
  Part opaque{std::max(whole.s0, q.s0), std::max(whole.t0, q.t0), std::min(whole.s1, q.s1), std::min(whole.t1, q.t1)};
  if (opaque.empty() || !Unfaded()) {
    EmitPart(ctx.batch, q.texture, screen, q.uv, whole, color, false);
    return;
  }
  // The opaque part unblended, and the bands around it blended: below and above across the
  // whole width, left and right beside it.
  EmitPart(ctx.batch, q.texture, screen, q.uv, opaque, color, true);
  EmitPart(ctx.batch, q.texture, screen, q.uv, {whole.s0, whole.t0, whole.s1, opaque.t0}, color, false);
  EmitPart(ctx.batch, q.texture, screen, q.uv, {whole.s0, opaque.t1, whole.s1, whole.t1}, color, false);
  EmitPart(ctx.batch, q.texture, screen, q.uv, {whole.s0, opaque.t0, opaque.s0, opaque.t1}, color, false);
  EmitPart(ctx.batch, q.texture, screen, q.uv, {opaque.s1, opaque.t0, whole.s1, opaque.t1}, color, false);
}

}  // namespace eng
