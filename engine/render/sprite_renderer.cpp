#include "engine/render/sprite_renderer.h"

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
    SpriteQuad(*sprite, flipX, flipY, quad_.local, quad_.uv);
  }
  return quad_;
}

bool SpriteRenderer::WorldCorners(Vec2 out[4]) const {
  if (!sprite) return false;
  const Quad& q = CurrentQuad();
  const Affine2& m = transform().localToWorld();
  for (int i = 0; i < 4; ++i) out[i] = m.Apply(q.local[i]);
  return true;
}

Rect SpriteRenderer::bounds() const {
  Vec2 c[4];
  if (!WorldCorners(c)) return {transform().position().x, transform().position().y, 0, 0};
  return Rect::Bounding(c, 4);
}

bool SpriteRenderer::DrawBounds(Rect& out) {
  if (!sprite || color.a <= 0) return false;
  const Quad& q = CurrentQuad();
  if (!q.texture) return false;
  const Affine2& m = transform().localToWorld();
  Vec2 c[4];
  for (int i = 0; i < 4; ++i) c[i] = m.Apply(q.local[i]);
  out = Rect::Bounding(c, 4);
  return true;
}

void SpriteRenderer::Draw(WorldDrawContext& ctx) {
  if (!sprite || color.a <= 0) return;
  const Quad& q = CurrentQuad();
  if (!q.texture) return;
  Affine2 toScreen = ctx.worldToScreen * transform().localToWorld();
  Vec2 screen[4];
  for (int i = 0; i < 4; ++i) screen[i] = toScreen.Apply(q.local[i]);
  ctx.batch.Quad(q.texture, screen, q.uv, color);
}

}  // namespace eng
