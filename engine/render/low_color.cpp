#include "engine/render/low_color.h"

#include <SDL.h>

#include <algorithm>

namespace eng {

namespace {
// The classic ordered-dither thresholds; each of 0..15 appears once per 4x4 tile.
constexpr uint8_t kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

// Level 0..15, where level L stands for the byte L * 17. `threshold` is 0..15.
inline uint16_t Dithered(uint8_t v, int threshold) {
  // floor(v / 17 + (threshold + 0.5) / 16), in whole numbers: an exact level never moves.
  const int level = (v * 32 + 17 * (2 * threshold + 1)) / (17 * 32);
  return static_cast<uint16_t>(std::min(level, 15));
}
}  // namespace

SDL_Surface* ToLow16Bit(const uint8_t* rgba, int width, int height, int pitch) {
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, width, height, 16, SDL_PIXELFORMAT_RGBA4444);
  if (!out) return nullptr;
  for (int y = 0; y < height; ++y) {
    const uint8_t* src = rgba + static_cast<size_t>(y) * static_cast<size_t>(pitch);
    auto* dst = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(out->pixels) + static_cast<size_t>(y) * out->pitch);
    const uint8_t* row = kBayer[y & 3];
    for (int x = 0; x < width; ++x, src += 4) {
      const int t = row[x & 3];
      // Alpha is rounded, not spread: a dithered edge would fringe every cut-out shape.
      const uint16_t a = static_cast<uint16_t>((src[3] + 8) / 17);
      dst[x] = static_cast<uint16_t>(Dithered(src[0], t) << 12 | Dithered(src[1], t) << 8 | Dithered(src[2], t) << 4 | a);
    }
  }
  return out;
}

}  // namespace eng
