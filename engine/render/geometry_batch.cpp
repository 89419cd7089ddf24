#include "engine/render/geometry_batch.h"

#include "engine/render/texture.h"

namespace eng {

void GeometryBatch::Switch(Texture* texture) {
  if (any_ && texture != current_) Flush();
  current_ = texture;
  any_ = true;
}

void GeometryBatch::Polygon(Texture* texture, const Vertex2* v, int n) {
  if (n < 3) return;
  Switch(texture);
  int base = static_cast<int>(vertices_.size());
  for (int i = 0; i < n; ++i)
    vertices_.push_back({{v[i].pos.x, v[i].pos.y}, ToSdlColor(v[i].color), {v[i].uv.x, v[i].uv.y}});
  for (int i = 1; i + 1 < n; ++i) {
    indices_.push_back(base);
    indices_.push_back(base + i);
    indices_.push_back(base + i + 1);
  }
  totalTriangles_ += static_cast<size_t>(n - 2);
}

void GeometryBatch::Quad(Texture* texture, const Vec2 pos[4], const Vec2 uv[4], const Color& color) {
  Switch(texture);
  const int base = static_cast<int>(vertices_.size());
  const SDL_Color c = ToSdlColor(color);
  for (int i = 0; i < 4; ++i) vertices_.push_back({{pos[i].x, pos[i].y}, c, {uv[i].x, uv[i].y}});
  const int quad[6] = {base, base + 1, base + 2, base, base + 2, base + 3};
  indices_.insert(indices_.end(), quad, quad + 6);
  totalTriangles_ += 2;
}

void GeometryBatch::Flush() {
  if (!vertices_.empty() && renderer_) {
    SDL_Texture* tex = current_ ? current_->ForRenderer(renderer_) : nullptr;
    // A texture that failed to upload draws nothing rather than a flat block.
    if (tex || !current_)
      SDL_RenderGeometry(renderer_, tex, vertices_.data(), static_cast<int>(vertices_.size()), indices_.data(),
                         static_cast<int>(indices_.size()));
  }
  vertices_.clear();
  indices_.clear();
  any_ = false;
}

}  // namespace eng
