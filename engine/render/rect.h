#pragma once
// An axis-aligned rectangle: x, y is the minimum corner (bottom left in the world and in canvas
// units, top left in window pixels), w and h its size.
#include <algorithm>

#include "engine/base/math.h"

namespace eng {

struct Rect {
  float x = 0, y = 0, w = 0, h = 0;

  constexpr float xMax() const { return x + w; }
  constexpr float yMax() const { return y + h; }
  constexpr Vec2 min() const { return {x, y}; }
  constexpr Vec2 max() const { return {x + w, y + h}; }
  constexpr Vec2 size() const { return {w, h}; }
  constexpr Vec2 center() const { return {x + w * 0.5f, y + h * 0.5f}; }
  constexpr bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
  constexpr bool Overlaps(const Rect& o) const {
    return x <= o.x + o.w && o.x <= x + w && y <= o.y + o.h && o.y <= y + h;
  }
  static constexpr Rect FromMinMax(Vec2 lo, Vec2 hi) { return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y}; }
  // The smallest rectangle holding the points.
  static Rect Bounding(const Vec2* points, int n) {
    Vec2 lo = points[0], hi = points[0];
    for (int i = 1; i < n; ++i) {
      lo = {std::min(lo.x, points[i].x), std::min(lo.y, points[i].y)};
      hi = {std::max(hi.x, points[i].x), std::max(hi.y, points[i].y)};
    }
    return FromMinMax(lo, hi);
  }
  constexpr bool operator==(const Rect&) const = default;
};

}  // namespace eng
