#include "tools/assets/opaque_rect.h"

#include <vector>

namespace tools {

PixelRect LargestOpaqueRect(const Image& image) {
  const int w = image.width, h = image.height;
  PixelRect best;
  if (image.empty()) return best;
  // Row by row, the run of opaque pixels above each column; the largest rectangle under that
  // skyline comes from a stack of rising heights.
  std::vector<int> run(static_cast<size_t>(w) + 1, 0), stack;
  stack.reserve(static_cast<size_t>(w) + 1);
  long bestArea = 0;
  for (int y = 0; y < h; ++y) {
    const uint32_t* row = image.pixels.data() + static_cast<size_t>(y) * w;
    for (int x = 0; x < w; ++x) run[x] = (row[x] >> 24) == 0xff ? run[x] + 1 : 0;
    stack.clear();
    for (int x = 0; x <= w; ++x) {
      while (!stack.empty() && run[stack.back()] >= run[x]) {
        const int height = run[stack.back()];
        stack.pop_back();
        const int left = stack.empty() ? 0 : stack.back() + 1;
        const long area = static_cast<long>(height) * (x - left);
        if (area > bestArea) {
          bestArea = area;
          best = {left, y - height + 1, x - left, height};
        }
      }
      stack.push_back(x);
    }
  }
  if (best.empty()) return best;
  // Step in from the sides that do not lie on the picture's own edge.
  int x0 = best.x, y0 = best.y, x1 = best.x + best.w, y1 = best.y + best.h;
  if (x0 > 0) ++x0;
  if (y0 > 0) ++y0;
  if (x1 < w) --x1;
  if (y1 < h) --y1;
  if (x1 <= x0 || y1 <= y0) return {};
  return {x0, y0, x1 - x0, y1 - y0};
}

void OpaqueToTheEdges(Image& image, int depth) {
  const int w = image.width, h = image.height;
  if (w <= 2 * depth || h <= 2 * depth) return;
  auto px = [&](int x, int y) -> uint32_t& { return image.pixels[static_cast<size_t>(y) * w + x]; };
  auto take = [&](int x, int y, int ix, int iy) {
    if ((px(x, y) >> 24) != 0xff && (px(ix, iy) >> 24) == 0xff) px(x, y) = px(ix, iy);
  };
  // From the inside out, so a pixel two deep can pass on what it took.
  for (int d = depth - 1; d >= 0; --d) {
    for (int y = 0; y < h; ++y) {
      take(d, y, d + 1, y);
      take(w - 1 - d, y, w - 2 - d, y);
    }
    for (int x = 0; x < w; ++x) {
      take(x, d, x, d + 1);
      take(x, h - 1 - d, x, h - 2 - d);
    }
  }
}

}  // namespace tools
