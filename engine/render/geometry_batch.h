#pragma once
// Collects textured triangles and hands them to SDL_RenderGeometry, one call per run of
// triangles that share a texture. Positions are window pixels.
#include <vector>

#include <SDL.h>

#include "engine/base/math.h"

namespace eng {

class Texture;

struct Vertex2 {
  Vec2 pos;    // window pixels
  Vec2 uv;     // 0..1 across the texture
  Color color;
};

inline SDL_Color ToSdlColor(const Color& c) {
  auto ch = [](float v) { return static_cast<Uint8>(Clamp01(v) * 255.0f + 0.5f); };
  return {ch(c.r), ch(c.g), ch(c.b), ch(c.a)};
}

class GeometryBatch {
 public:
  // Without a renderer the batch only collects (benchmarks, tests of what would be drawn).
  explicit GeometryBatch(SDL_Renderer* renderer = nullptr) : renderer_(renderer) {}
  ~GeometryBatch() { Flush(); }

  // A convex polygon, drawn as a fan. A null texture draws flat colour.
  void Polygon(Texture* texture, const Vertex2* v, int n);
  // Corners in order around the quad.
  void Quad(Texture* texture, const Vec2 pos[4], const Vec2 uv[4], const Color& color);
  void Flush();

  size_t triangles() const { return totalTriangles_; }
  SDL_Renderer* renderer() const { return renderer_; }
  // A batch kept from frame to frame keeps its buffers' room.
  void SetRenderer(SDL_Renderer* renderer) {
    Flush();
    renderer_ = renderer;
    software_ = -1;
  }

 private:
  void Switch(Texture* texture);
  void QuadWhole(Texture* texture, const Vec2 pos[4], const Vec2 uv[4], const Color& color);
  SDL_Renderer* renderer_;
  int software_ = -1;  // whether renderer_ is SDL's software one (-1: not asked yet)
  Texture* current_ = nullptr;
  bool any_ = false;
  std::vector<SDL_Vertex> vertices_;
  std::vector<int> indices_;
  size_t totalTriangles_ = 0;
};

}  // namespace eng
