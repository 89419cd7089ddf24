#include "tools/assets/picture_pieces.h"

#include <algorithm>

namespace tools {

namespace {

enum Kind : unsigned char { kClear = 0, kMixed = 1, kOpaque = 2 };

struct Run {
  int x0, x1;
  Kind kind;
};

}  // namespace

std::vector<PicturePiece> CutIntoPieces(const Image& image, int band, int narrowest) {
  std::vector<PicturePiece> out;
  const int w = image.width, h = image.height;
  if (image.empty() || band <= 0) return out;
  auto alpha = [&](int x, int y) { return image.pixels[static_cast<size_t>(y) * w + x] >> 24; };
  // Each pixel's kind, counting its neighbours inside the picture.
  std::vector<Kind> kind(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      bool allOpaque = true, allClear = true;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const int nx = x + dx, ny = y + dy;
          if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
          const uint32_t a = alpha(nx, ny);
          allOpaque = allOpaque && a == 0xff;
          allClear = allClear && a == 0;
        }
      kind[static_cast<size_t>(y) * w + x] = allOpaque ? kOpaque : allClear ? kClear : kMixed;
    }

  // Rectangles still open from the bands above, to be made taller when the next band has the
  // same run.
  std::vector<PicturePiece> open;
  std::vector<Kind> column(static_cast<size_t>(w));
  for (int y0 = 0; y0 < h; y0 += band) {
    const int y1 = std::min(h, y0 + band);
    // A column of the band is opaque or clear only when every one of its pixels is.
    for (int x = 0; x < w; ++x) {
      Kind k = kind[static_cast<size_t>(y0) * w + x];
      for (int y = y0 + 1; y < y1 && k != kMixed; ++y)
        if (kind[static_cast<size_t>(y) * w + x] != k) k = kMixed;
      column[static_cast<size_t>(x)] = k;
    }
    std::vector<Run> runs;
    for (int x = 0; x < w;) {
      int e = x;
      while (e < w && column[static_cast<size_t>(e)] == column[static_cast<size_t>(x)]) ++e;
      runs.push_back({x, e, column[static_cast<size_t>(x)]});
      x = e;
    }
    // Narrow runs of one kind are not worth a piece: they join the blended runs beside them
    // (a clear run at the picture's side stays clear, as nothing need be drawn there).
    for (Run& r : runs)
      if (r.kind != kMixed && r.x1 - r.x0 < narrowest && runs.size() > 1) r.kind = kMixed;
    std::vector<Run> merged;
    for (const Run& r : runs) {
      if (!merged.empty() && merged.back().kind == r.kind) merged.back().x1 = r.x1;
      else merged.push_back(r);
    }
    std::vector<PicturePiece> still;
    for (const Run& r : merged) {
      if (r.kind == kClear) continue;
      const bool opaque = r.kind == kOpaque;
      auto above = std::find_if(open.begin(), open.end(), [&](const PicturePiece& p) {
        return p.opaque == opaque && p.rect.x == r.x0 && p.rect.w == r.x1 - r.x0 && p.rect.y + p.rect.h == y0;
      });
      if (above != open.end()) {
        PicturePiece p = *above;
        p.rect.h = y1 - p.rect.y;
        open.erase(above);
        still.push_back(p);
      } else {
        still.push_back({{r.x0, y0, r.x1 - r.x0, y1 - y0}, opaque});
      }
    }
    // Those not carried on are done.
    for (const PicturePiece& p : open) out.push_back(p);
    open = std::move(still);
  }
  for (const PicturePiece& p : open) out.push_back(p);
  std::sort(out.begin(), out.end(), [](const PicturePiece& a, const PicturePiece& b) {
    return a.rect.y != b.rect.y ? a.rect.y < b.rect.y : a.rect.x < b.rect.x;
  });
  return out;
}

}  // namespace tools
