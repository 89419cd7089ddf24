#pragma once
// Collects textured triangles and hands them to SDL_RenderGeometry, one call per run of
// triangles that share a texture and a blend. Positions are window pixels. Opaque quads are
// drawn without blending, which a software rasteriser fills several times faster.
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

// Pixels written, for measuring how much a frame fills: every triangle's area inside the window.
struct FillMeter {
  float width = 0, height = 0;  // the window
  double blended = 0, opaque = 0;
  void Reset() { blended = opaque = 0; }
};

class GeometryBatch {
 public:
  // Without a renderer the batch only collects (benchmarks, tests of what would be drawn).
  explicit GeometryBatch(SDL_Renderer* renderer = nullptr) : renderer_(renderer) {}
  ~GeometryBatch() { Flush(); }

  // A convex polygon, drawn as a fan. A null texture draws flat colour.
  void Polygon(Texture* texture, const Vertex2* v, int n);
  // Corners in order around the quad.
  // `opaque`: every pixel the quad samples is opaque, and it is drawn without blending.
  void Quad(Texture* texture, const Vec2 pos[4], const Vec2 uv[4], const Color& color, bool opaque = false);
  // The same with the colour already in bytes and `opaque` already settled (the quad is drawn
  // unblended as it says): for callers that draw several quads in one colour.
  void QuadRgba(Texture* texture, const Vec2 pos[4], const Vec2 uv[4], SDL_Color color, bool opaque);
  void Flush();
  // Counts the pixels of everything added from now on (null: stops counting).
  void SetFillMeter(FillMeter* meter) { meter_ = meter; }

  size_t triangles() const { return totalTriangles_; }
  SDL_Renderer* renderer() const { return renderer_; }
  // A batch kept from frame to frame keeps its buffers' room.
  void SetRenderer(SDL_Renderer* renderer) {
    Flush();
    renderer_ = renderer;
    software_ = -1;
  }

 private:
  void Switch(Texture* texture, bool opaque);
  void QuadWhole(Texture* texture, const Vec2 pos[4], const Vec2 uv[4], SDL_Color color, bool opaque);
  // An upright quad as n x n tiles whose edges lie on whole pixels.
  void QuadTilesOnWholePixels(Texture* texture, const Vec2 pos[4], const Vec2 uv[4], SDL_Color color, bool opaque, int n);
  void Measure(const Vec2* p, int n, bool opaque);
  SDL_Renderer* renderer_;
  int software_ = -1;  // whether renderer_ is SDL's software one (-1: not asked yet)
  Texture* current_ = nullptr;
  bool currentOpaque_ = false;
  bool any_ = false;
  FillMeter* meter_ = nullptr;
  SDL_Vertex* AddVertices(size_t n);
  int* AddIndices(size_t n);
  std::vector<SDL_Vertex> vertices_;  // room; the first vertexCount_ are this run's
  std::vector<int> indices_;
  size_t vertexCount_ = 0, indexCount_ = 0;
  size_t totalTriangles_ = 0;
};

}  // namespace eng
