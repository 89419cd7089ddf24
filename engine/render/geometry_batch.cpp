#include "engine/render/geometry_batch.h"

#include "engine/render/texture.h"

#include <algorithm>
#include <cmath>

namespace eng {

void GeometryBatch::Switch(Texture* texture, bool opaque) {
  if (any_ && (texture != current_ || opaque != currentOpaque_)) Flush();
  current_ = texture;
  currentOpaque_ = opaque;
  any_ = true;
}

namespace {

// The area of a convex polygon's part inside [0, w] x [0, h]: the polygon clipped against each
// side in turn.
double AreaInside(const Vec2* p, int n, float w, float h) {
  Vec2 a[16], b[16];
  int count = std::min(n, 8);
  std::copy(p, p + count, a);
  auto clip = [&](auto inside, auto cross) {
    int out = 0;
    for (int i = 0; i < count; ++i) {
      Vec2 cur = a[i], next = a[(i + 1) % count];
      bool ci = inside(cur), ni = inside(next);
      if (ci) b[out++] = cur;
      if (ci != ni) b[out++] = cross(cur, next);
    }
    count = out;
    std::copy(b, b + out, a);
  };
  auto at = [](Vec2 u, Vec2 v, float k) { return u + (v - u) * k; };
  clip([](Vec2 q) { return q.x >= 0; }, [&](Vec2 u, Vec2 v) { return at(u, v, u.x / (u.x - v.x)); });
  clip([&](Vec2 q) { return q.x <= w; }, [&](Vec2 u, Vec2 v) { return at(u, v, (w - u.x) / (v.x - u.x)); });
  clip([](Vec2 q) { return q.y >= 0; }, [&](Vec2 u, Vec2 v) { return at(u, v, u.y / (u.y - v.y)); });
  clip([&](Vec2 q) { return q.y <= h; }, [&](Vec2 u, Vec2 v) { return at(u, v, (h - u.y) / (v.y - u.y)); });
  double area = 0;
  for (int i = 0; i < count; ++i) area += double(a[i].x) * a[(i + 1) % count].y - double(a[(i + 1) % count].x) * a[i].y;
  return std::fabs(area) * 0.5;
}

}  // namespace

void GeometryBatch::Measure(const Vec2* p, int n, bool opaque) {
  double area = AreaInside(p, n, meter_->width, meter_->height);
  (opaque ? meter_->opaque : meter_->blended) += area;
}

void GeometryBatch::Polygon(Texture* texture, const Vertex2* v, int n) {
  if (n < 3) return;
  if (n == 4 && texture && v[0].color == v[1].color && v[0].color == v[2].color && v[0].color == v[3].color) {
    const Vec2 pos[4] = {v[0].pos, v[1].pos, v[2].pos, v[3].pos}, uv[4] = {v[0].uv, v[1].uv, v[2].uv, v[3].uv};
    Quad(texture, pos, uv, v[0].color);
    return;
  }
  if (meter_) {
    // A fan of more than eight corners is measured in pieces of at most eight.
    for (int i = 1; i + 1 < n; i += 6) {
      Vec2 fan[8] = {v[0].pos};
      int k = 1;
      for (int j = i; j < n && k < 8; ++j) fan[k++] = v[j].pos;
      Measure(fan, k, false);
    }
  }
  Switch(texture, false);
  const int base = static_cast<int>(vertexCount_);
  SDL_Vertex* out = AddVertices(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) out[i] = {{v[i].pos.x, v[i].pos.y}, ToSdlColor(v[i].color), {v[i].uv.x, v[i].uv.y}};
  int* k = AddIndices(static_cast<size_t>(3 * (n - 2)));
  for (int i = 1; i + 1 < n; ++i) {
    *k++ = base;
    *k++ = base + i;
    *k++ = base + i + 1;
  }
  totalTriangles_ += static_cast<size_t>(n - 2);
}

namespace {

// SDL's software rasteriser goes wrong on big blended textured triangles that sample far into
// a large texture (it smears the picture, or reads past the texture); such quads go out as a
// grid of smaller ones. Other renderers draw every quad whole.
bool IsSoftwareRenderer(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  return renderer && SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

constexpr float kSoftwareTileArea = 160.0f * 160.0f;  // window pixels
constexpr int kMaxTiles = 16;

float QuadArea(const Vec2 p[4]) {
  float a = 0;
  for (int i = 0; i < 4; ++i) a += p[i].x * p[(i + 1) % 4].y - p[(i + 1) % 4].x * p[i].y;
  return std::fabs(a) * 0.5f;
}

Vec2 Bilerp(const Vec2 c[4], float s, float t) {
  Vec2 bottom = c[0] + (c[1] - c[0]) * s, top = c[3] + (c[2] - c[3]) * s;
  return bottom + (top - bottom) * t;
}

bool IsAxisAligned(const Vec2 p[4]) {
  return p[0].y == p[1].y && p[2].y == p[3].y && p[0].x == p[3].x && p[1].x == p[2].x;
}

}  // namespace

// The software renderer draws an upright textured rectangle as a scaled copy whose corner and
// size it cuts to whole pixels separately: tiles split at fractions of a pixel leave a column or
// row uncovered between them (a dark line down a full-screen film). Tiles of an upright quad
// therefore start and end on whole pixels; the quad moves by under half a pixel. Quads laid edge to
// edge (a background's bands) then meet on the same pixel instead of leaving a line between them.
void GeometryBatch::QuadTilesOnWholePixels(Texture* texture, const Vec2 pos[4], const Vec2 uv[4], SDL_Color color,
                                           bool opaque, int n) {
  if (n == 1) {
    // Most quads: one tile, its corners rounded, the picture whole.
    const float x0 = std::round(pos[0].x), x1 = std::round(pos[1].x);
    const float y0 = std::round(pos[0].y), y1 = std::round(pos[3].y);
    if (x0 == x1 || y0 == y1) return;
    const Vec2 p[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    QuadWhole(texture, p, uv, color, opaque);
    return;
  }
  float xs[kMaxTiles + 1], ys[kMaxTiles + 1], ss[kMaxTiles + 1], ts[kMaxTiles + 1];
  const float w = pos[1].x - pos[0].x, h = pos[3].y - pos[0].y;
  for (int k = 0; k <= n; ++k) {
    const float f = static_cast<float>(k) / n;
    xs[k] = std::round(pos[0].x + w * f);
    ys[k] = std::round(pos[0].y + h * f);
    // The picture's edges stay on the quad's edges; inner splits follow the pixels.
    ss[k] = k == 0 ? 0.0f : k == n ? 1.0f : (xs[k] - pos[0].x) / w;
    ts[k] = k == 0 ? 0.0f : k == n ? 1.0f : (ys[k] - pos[0].y) / h;
  }
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      if (xs[i] == xs[i + 1] || ys[j] == ys[j + 1]) continue;
      const Vec2 p[4] = {{xs[i], ys[j]}, {xs[i + 1], ys[j]}, {xs[i + 1], ys[j + 1]}, {xs[i], ys[j + 1]}};
      const Vec2 u[4] = {Bilerp(uv, ss[i], ts[j]), Bilerp(uv, ss[i + 1], ts[j]), Bilerp(uv, ss[i + 1], ts[j + 1]),
                         Bilerp(uv, ss[i], ts[j + 1])};
      QuadWhole(texture, p, u, color, opaque);
    }
}

void GeometryBatch::Quad(Texture* texture, const Vec2 pos[4], const Vec2 uv[4], const Color& color, bool opaque) {
  QuadRgba(texture, pos, uv, ToSdlColor(color), opaque && texture && color.a >= 1.0f - 0.5f / 255.0f);
}

void GeometryBatch::QuadRgba(Texture* texture, const Vec2 pos[4], const Vec2 uv[4], SDL_Color color, bool opaque) {
  if (meter_) Measure(pos, 4, opaque);
  if (texture && renderer_) {
    if (software_ < 0) software_ = IsSoftwareRenderer(renderer_) ? 1 : 0;
    float area = software_ == 1 ? QuadArea(pos) : 0;
    if (software_ == 1 && IsAxisAligned(pos)) {
      // Every upright quad, not only a big one: pictures cut into bands or pieces lay many small
      // quads edge to edge, and each would otherwise be rounded on its own.
      int n = area > kSoftwareTileArea
                  ? std::min(kMaxTiles, static_cast<int>(std::ceil(std::sqrt(area / kSoftwareTileArea))))
                  : 1;
      QuadTilesOnWholePixels(texture, pos, uv, color, opaque, n);
      return;
    }
    if (area > kSoftwareTileArea) {
      int n = std::min(kMaxTiles, static_cast<int>(std::ceil(std::sqrt(area / kSoftwareTileArea))));
      for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
          float s0 = static_cast<float>(i) / n, s1 = static_cast<float>(i + 1) / n;
          float t0 = static_cast<float>(j) / n, t1 = static_cast<float>(j + 1) / n;
          const Vec2 p[4] = {Bilerp(pos, s0, t0), Bilerp(pos, s1, t0), Bilerp(pos, s1, t1), Bilerp(pos, s0, t1)};
          const Vec2 u[4] = {Bilerp(uv, s0, t0), Bilerp(uv, s1, t0), Bilerp(uv, s1, t1), Bilerp(uv, s0, t1)};
          QuadWhole(texture, p, u, color, opaque);
        }
      return;
    }
  }
  QuadWhole(texture, pos, uv, color, opaque);
}

void GeometryBatch::QuadWhole(Texture* texture, const Vec2 pos[4], const Vec2 uv[4], SDL_Color c, bool opaque) {
  Switch(texture, opaque);
  const int b = static_cast<int>(vertexCount_);
  SDL_Vertex* v = AddVertices(4);
  for (int i = 0; i < 4; ++i) v[i] = {{pos[i].x, pos[i].y}, c, {uv[i].x, uv[i].y}};
  int* k = AddIndices(6);
  k[0] = b, k[1] = b + 1, k[2] = b + 2, k[3] = b, k[4] = b + 2, k[5] = b + 3;
  totalTriangles_ += 2;
}

// The buffers only grow (to twice what is needed): a quad, the commonest call, is then written
// in place without checking for room element by element.
SDL_Vertex* GeometryBatch::AddVertices(size_t n) {
  if (vertexCount_ + n > vertices_.size()) vertices_.resize(std::max<size_t>(256, 2 * (vertexCount_ + n)));
  SDL_Vertex* v = vertices_.data() + vertexCount_;
  vertexCount_ += n;
  return v;
}

int* GeometryBatch::AddIndices(size_t n) {
  if (indexCount_ + n > indices_.size()) indices_.resize(std::max<size_t>(384, 2 * (indexCount_ + n)));
  int* k = indices_.data() + indexCount_;
  indexCount_ += n;
  return k;
}

void GeometryBatch::Flush() {
  if (vertexCount_ > 0 && renderer_) {
    SDL_Texture* tex = current_ ? current_->ForRenderer(renderer_) : nullptr;
    // The blend goes with each draw as it is queued.
    if (tex) SDL_SetTextureBlendMode(tex, currentOpaque_ ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    // A texture that failed to upload draws nothing rather than a flat block.
    if (tex || !current_)
      SDL_RenderGeometry(renderer_, tex, vertices_.data(), static_cast<int>(vertexCount_), indices_.data(),
                         static_cast<int>(indexCount_));
  }
  vertexCount_ = indexCount_ = 0;
  any_ = false;
}

}  // namespace eng
