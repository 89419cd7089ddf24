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
  quad_.upright = std::fabs(quad_.toWorld.b) < 1e-6f && std::fabs(quad_.toWorld.c) < 1e-6f;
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

// An alpha that rounds to nothing draws nothing.
constexpr float kUnseenAlpha = 0.5f / 255.0f;

Vec2 Bilerp(const Vec2 c[4], float s, float t) {
  Vec2 bottom = c[0] + (c[1] - c[0]) * s, top = c[3] + (c[2] - c[3]) * s;
  return bottom + (top - bottom) * t;
}

// Neither turned nor sheared: picture x runs along world x and picture y along world y.
bool Upright(const Affine2& m) { return std::fabs(m.b) < 1e-6f && std::fabs(m.c) < 1e-6f; }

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

bool SpriteRenderer::FillDrawQuad(DrawQuad& out) const {
  if (!sprite || color.a < kUnseenAlpha) return false;
  const Quad& q = PlacedQuad();
  if (!q.texture) return false;
  out.texture = q.texture;
  for (int i = 0; i < 4; ++i) {
    out.world[i] = q.world[i];
    out.uv[i] = q.uv[i];
  }
  if (!(q.rgbaOf == color)) {
    quad_.rgbaOf = color;
    quad_.rgba = ToSdlColor(color);
  }
  out.rgba = q.rgba;
  out.upright = q.upright;
  out.unfaded = Unfaded();
  out.s0 = q.s0, out.t0 = q.t0, out.s1 = q.s1, out.t1 = q.t1;
  return true;
}

WorldDrawable::Collected SpriteRenderer::Collect(Rect& bounds, DrawQuad& quad) {
  if (!FillDrawQuad(quad)) return Collected::Nothing;
  bounds = Rect::Bounding(quad.world, 4);
  // A picture in pieces draws itself, so that it can leave out what the opaque drawables in
  // front of it hide.
  return PlacedQuad().pieces.empty() ? Collected::Quad : Collected::Drawn;
}

void SpriteRenderer::Draw(WorldDrawContext& ctx) {
  DrawQuad quad;
  if (!FillDrawQuad(quad)) return;
  const std::vector<Piece>& pieces = PlacedQuad().pieces;
  if (pieces.empty()) DrawQuadInto(quad, ctx);
  else DrawPiecesInto(quad, pieces.data(), pieces.size(), ctx);
}

}  // namespace eng
