#include "engine/render/low_color.h"

#include <SDL.h>

#include <algorithm>
#include <vector>

namespace eng {

namespace {

// Plain error diffusion turns a colour lying between two levels into a perfect two-pixel
// checker over the whole area; drawn enlarged, that checker beats against the screen's pixels
// into a visible grid. Each pixel's share-out is drawn from a few weightings instead, by a fixed
// hash of its place: the spread stays as fine, but no pattern runs on from pixel to pixel.
// Weights in sixteenths: ahead, behind below, below, ahead below.
constexpr int kShares[4][4] = {{7, 3, 5, 1}, {5, 3, 7, 1}, {7, 1, 5, 3}, {6, 2, 6, 2}};

int ShareFor(int x, int y) {
  uint32_t h = static_cast<uint32_t>(x) * 0x9E3779B1u ^ static_cast<uint32_t>(y) * 0x85EBCA77u;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  return static_cast<int>(h & 3u);
}

bool AllOpaque(const uint8_t* rgba, int width, int height, int pitch) {
  for (int y = 0; y < height; ++y) {
    const uint8_t* p = rgba + static_cast<size_t>(y) * static_cast<size_t>(pitch) + 3;
    for (int x = 0; x < width; ++x, p += 4)
      if (*p != 255) return false;
  }
  return true;
}

}  // namespace

SDL_Surface* ToLow16Bit(const uint8_t* rgba, int width, int height, int pitch) {
  const bool opaque = AllOpaque(rgba, width, height, pitch);
  SDL_Surface* out =
      SDL_CreateRGBSurfaceWithFormat(0, width, height, 16, opaque ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGBA4444);
  if (!out) return nullptr;
  const int top[3] = {opaque ? 31 : 15, opaque ? 63 : 15, opaque ? 31 : 15};
  const int shift[3] = {opaque ? 11 : 12, opaque ? 5 : 8, opaque ? 0 : 4};
  // Errors in sixteenths of a byte step, for this row and the next, with a pixel of margin on
  // each side.
  const size_t stride = static_cast<size_t>(width + 2) * 3;
  std::vector<int> rows(stride * 2, 0);
  for (int y = 0; y < height; ++y) {
    int* cur = rows.data() + (y & 1) * stride;
    int* next = rows.data() + ((y + 1) & 1) * stride;
    std::fill(next, next + stride, 0);
    const uint8_t* src = rgba + static_cast<size_t>(y) * static_cast<size_t>(pitch);
    auto* dst = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(out->pixels) + static_cast<size_t>(y) * out->pitch);
    const bool forward = (y & 1) == 0;
    const int dir = forward ? 1 : -1;
    for (int i = 0; i < width; ++i) {
      const int x = forward ? i : width - 1 - i;
      const uint8_t* p = src + x * 4;
      if (!opaque && p[3] == 0) {
        dst[x] = 0;  // nothing shows: its error goes nowhere
        continue;
      }
      uint16_t packed = opaque ? 0 : static_cast<uint16_t>((p[3] + 8) / 17);
      const int share = ShareFor(x, y);
      for (int c = 0; c < 3; ++c) {
        const size_t at = static_cast<size_t>(x + 1) * 3 + c;
        const int want = p[c] * 16 + cur[at];
        const int level = want <= 0 ? 0 : std::min(top[c], (want * top[c] + 255 * 8) / (255 * 16));
        const int got = (level * 255 * 16 + top[c] / 2) / top[c];
        const int e = want - got;
        const int* w = kShares[share];
        cur[at + dir * 3] += e * w[0] / 16;
        next[at - dir * 3] += e * w[1] / 16;
        next[at] += e * w[2] / 16;
        next[at + dir * 3] += e * w[3] / 16;
        packed = static_cast<uint16_t>(packed | level << shift[c]);
      }
      dst[x] = packed;
    }
  }
  return out;
}

}  // namespace eng
