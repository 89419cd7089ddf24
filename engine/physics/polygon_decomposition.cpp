/*
 * Splits an outline into convex counter-clockwise polygons with a bounded corner count. Decompose
 * drives the rest: it cleans the outline, fixes its winding, then takes it whole if it passes the
 * convex test, cuts it into triangles and joins them, or falls back to the hull. Whichever route
 * is taken, the pieces pass through ConvexHull and SplitConvex last. Triangles and merged pieces
 * hold indices into the cleaned points, so shared edges are matched by exact equality and not by
 * comparing floats.
 */
#include "engine/physics/polygon_decomposition.h"

#include <algorithm>
#include <cmath>

namespace eng::polygon {

namespace {

// Positive when o, a, b turn counter-clockwise, zero when they lie in line: (0,0), (1,0), (0,1)
// gives 1.
float Cross(Vec2 o, Vec2 a, Vec2 b) { return Vec2::Cross(a - o, b - o); }

// Drops repeated points and corners that do not turn (including zero-width spikes).
std::vector<Vec2> Clean(const std::vector<Vec2>& in) {
  std::vector<Vec2> pts;
  for (Vec2 p : in)
    if (pts.empty() || Vec2::Distance(pts.back(), p) >= kWeldDistance) pts.push_back(p);
  while (pts.size() > 1 && Vec2::Distance(pts.front(), pts.back()) < kWeldDistance) pts.pop_back();
  // Removing a corner changes the turn at its neighbours, including those already passed, so the
  // sweep repeats until nothing goes.
  bool changed = true;
  while (changed && pts.size() >= 3) {
    changed = false;
    for (size_t i = 0; i < pts.size() && pts.size() >= 3; ++i) {
      Vec2 prev = pts[(i + pts.size() - 1) % pts.size()], cur = pts[i], next = pts[(i + 1) % pts.size()];
      Vec2 e1 = cur - prev, e2 = next - cur;
      float c = Vec2::Cross(e1, e2);
      // The cross product grows with both edge lengths, so the limit is scaled by them and really
      // bounds the sine of the turn. The second test removes the tip of a spike whose two
      // neighbours meet.
      if (std::fabs(c) <= 1e-6f * e1.Length() * e2.Length() || Vec2::Distance(prev, next) < kWeldDistance) {
        pts.erase(pts.begin() + static_cast<long>(i));
        changed = true;
        // Looks again at the same index, which now holds the next corner. At i = 0 the unsigned
        // value wraps round and ++i brings it back to 0.
        --i;
      }
    }
  }
  return pts;
}

// Whether two edges that share no corner cross each other.
bool EdgesCross(const std::vector<Vec2>& pts) {
  const size_t n = pts.size();
  for (size_t i = 0; i < n; ++i) {
    Vec2 a = pts[i], b = pts[(i + 1) % n];
    for (size_t j = i + 2; j < n; ++j) {
      // The last edge ends at corner 0, where edge 0 starts: with n = 5, edges 0 and 4 are
      // neighbours and are not compared.
      if ((j + 1) % n == i) continue;
      Vec2 c = pts[j], d = pts[(j + 1) % n];
      float d1 = Cross(a, b, c), d2 = Cross(a, b, d), d3 = Cross(c, d, a), d4 = Cross(c, d, b);
      // Each edge must have the other's ends strictly on opposite sides, so outlines that merely
      // touch themselves do not count as crossing.
      if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return true;
    }
  }
  return false;
}

bool InTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c, bool inclusive) {
  float d1 = Cross(a, b, p), d2 = Cross(b, c, p), d3 = Cross(c, a, p);
  if (inclusive) return d1 >= 0 && d2 >= 0 && d3 >= 0;
  return d1 > 0 && d2 > 0 && d3 > 0;
}

// Ear clipping of a clean counter-clockwise outline into index triangles; false when no ear
// can be found (the outline crosses itself).
bool Triangulate(const std::vector<Vec2>& pts, std::vector<std::vector<int>>& out) {
  std::vector<int> v(pts.size());
  for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<int>(i);
  // The first pass lets a point on a triangle's border block the ear. If that gets stuck, for
  // instance where the outline touches itself, the second starts over from the full ring and lets
  // only points strictly inside block.
  for (bool inclusive : {true, false}) {
    out.clear();
    std::vector<int> ring = v;
    bool stuck = false;
    while (ring.size() > 3 && !stuck) {
      stuck = true;
      const size_t n = ring.size();
      for (size_t i = 0; i < n; ++i) {
        int ia = ring[(i + n - 1) % n], ib = ring[i], ic = ring[(i + 1) % n];
        Vec2 a = pts[ia], b = pts[ib], c = pts[ic];
        if (Cross(a, b, c) <= 0) continue;  // a reflex corner is no ear
        bool blocked = false;
        for (int k : ring) {
          if (k == ia || k == ib || k == ic) continue;
          if (InTriangle(pts[k], a, b, c, inclusive)) {
            blocked = true;
            break;
          }
        }
        if (blocked) continue;
        out.push_back({ia, ib, ic});
        ring.erase(ring.begin() + static_cast<long>(i));
        stuck = false;
        // The erase shifted the ring and n is out of date, so the search for the next ear starts
        // afresh.
        break;
      }
    }
    if (!stuck) {
      // Three corners are left; they are kept only if they still enclose an area.
      if (Cross(pts[ring[0]], pts[ring[1]], pts[ring[2]]) > 0) out.push_back(ring);
      return true;
    }
  }
  return false;
}

bool ConvexAt(const std::vector<Vec2>& pts, const std::vector<int>& poly) {
  const size_t n = poly.size();
  for (size_t i = 0; i < n; ++i) {
    Vec2 a = pts[poly[(i + n - 1) % n]], b = pts[poly[i]], c = pts[poly[(i + 1) % n]];
    Vec2 e1 = b - a, e2 = c - b;
    // The small scaled tolerance lets straight corners pass despite rounding, as they often appear
    // where two pieces are joined.
    if (Vec2::Cross(e1, e2) < -1e-6f * e1.Length() * e2.Length()) return false;
  }
  return true;
}

// Joins neighbouring pieces across their shared edge while the result stays convex and small.
void Merge(const std::vector<Vec2>& pts, std::vector<std::vector<int>>& pieces, int maxVertices) {
  bool merged = true;
  while (merged) {
    merged = false;
    for (size_t i = 0; i < pieces.size() && !merged; ++i) {
      for (size_t j = i + 1; j < pieces.size() && !merged; ++j) {
        const auto& P = pieces[i];
        const auto& Q = pieces[j];
        // The two shared corners are counted once: a triangle and a quad make 3 + 4 - 2 = 5
        // corners.
        if (static_cast<int>(P.size() + Q.size()) - 2 > maxVertices) continue;
        // Find an edge a->b of P that Q walks as b->a.
        for (size_t pi = 0; pi < P.size() && !merged; ++pi) {
          int a = P[pi], b = P[(pi + 1) % P.size()];
          for (size_t qi = 0; qi < Q.size(); ++qi) {
            if (Q[qi] != b || Q[(qi + 1) % Q.size()] != a) continue;
            std::vector<int> u;
            u.push_back(a);
            // Walks Q's other corners from a to b, then P's from b back to a. With P = {0,1,2} and
            // Q = {0,2,3} the shared edge is a = 2, b = 0, and u becomes {2,3,0,1}.
            for (size_t k = 2; k < Q.size(); ++k) u.push_back(Q[(qi + k) % Q.size()]);
            u.push_back(b);
            for (size_t k = 2; k < P.size(); ++k) u.push_back(P[(pi + k) % P.size()]);
            if (ConvexAt(pts, u)) {
              // P and Q refer into pieces, so u has to be complete before this. The erase leaves i
              // valid because j > i, and the loops then end without reading Q again.
              pieces[i] = std::move(u);
              pieces.erase(pieces.begin() + static_cast<long>(j));
              merged = true;
            }
            break;
          }
        }
      }
    }
  }
}

void SplitConvex(const std::vector<Vec2>& ccw, int maxVertices, std::vector<std::vector<Vec2>>& out) {
  const int n = static_cast<int>(ccw.size());
  if (n <= maxVertices) {
    out.push_back(ccw);
    return;
  }
  // A fan from the first corner, in runs that share their end corners.
  for (int start = 1; start < n - 1;) {
    // With 10 corners and a limit of 8 the pieces are 0,1..7 and 0,7,8,9. The limit must be at
    // least 3, or start would never advance.
    int end = std::min(start + maxVertices - 2, n - 1);
    std::vector<Vec2> piece{ccw[0]};
    for (int k = start; k <= end; ++k) piece.push_back(ccw[k]);
    out.push_back(std::move(piece));
    start = end;
  }
}

}  // namespace

float SignedArea2(const std::vector<Vec2>& pts) {
  float a = 0;
  for (size_t i = 0; i < pts.size(); ++i) a += Vec2::Cross(pts[i], pts[(i + 1) % pts.size()]);
  return a;
}

std::vector<Vec2> ConvexHull(const std::vector<Vec2>& in) {
  std::vector<Vec2> pts;
  for (Vec2 p : in) {
    bool near = false;
    for (Vec2 q : pts)
      if ((p - q).SqrLength() < kWeldDistance * kWeldDistance) {
        near = true;
        break;
      }
    if (!near) pts.push_back(p);
  }
  if (pts.size() < 3) return {};
  // The chains below need the points from left to right, with ties in x settled by y.
  std::sort(pts.begin(), pts.end(), [](Vec2 a, Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  std::vector<Vec2> hull(2 * pts.size());
  size_t k = 0;
  for (size_t i = 0; i < pts.size(); ++i) {
    while (k >= 2 && Cross(hull[k - 2], hull[k - 1], pts[i]) <= 0) --k;
    hull[k++] = pts[i];
  }
  // Builds the upper chain from right to left; t stops it from popping corners of the finished
  // lower chain.
  for (size_t i = pts.size() - 1, t = k + 1; i > 0; --i) {
    while (k >= t && Cross(hull[k - 2], hull[k - 1], pts[i - 1]) <= 0) --k;
    hull[k++] = pts[i - 1];
  }
  // The upper chain ends on the point the lower one began with, so the repeat is dropped.
  hull.resize(k > 0 ? k - 1 : 0);
  if (hull.size() < 3 || SignedArea2(hull) * 0.5f < kMinArea) return {};
  return hull;
}

bool IsConvex(const std::vector<Vec2>& ccw) {
  std::vector<int> idx(ccw.size());
  for (size_t i = 0; i < idx.size(); ++i) idx[i] = static_cast<int>(i);
  return ccw.size() >= 3 && ConvexAt(ccw, idx);
}

std::vector<std::vector<Vec2>> Decompose(const std::vector<Vec2>& outline, int maxVertices, bool* fellBack) {
  if (fellBack) *fellBack = false;
  std::vector<std::vector<Vec2>> out;
  std::vector<Vec2> pts = Clean(outline);
  if (pts.size() < 3) return out;
  float area2 = SignedArea2(pts);
  if (std::fabs(area2) * 0.5f < kMinArea) return out;
  // Ear clipping and the convex test both read a positive cross product as a convex corner, which
  // holds only for counter-clockwise order.
  if (area2 < 0) std::reverse(pts.begin(), pts.end());

  std::vector<std::vector<Vec2>> convex;
  if (IsConvex(pts)) {
    convex.push_back(pts);
  } else {
    std::vector<std::vector<int>> pieces;
    if (!EdgesCross(pts) && Triangulate(pts, pieces)) {
      Merge(pts, pieces, maxVertices);
      for (const auto& piece : pieces) {
        std::vector<Vec2> poly;
        for (int i : piece) poly.push_back(pts[i]);
        convex.push_back(std::move(poly));
      }
    } else {
      if (fellBack) *fellBack = true;
      convex.push_back(ConvexHull(outline));
    }
  }
  for (const auto& piece : convex) {
    // The hull removes straight corners that the merge tolerance let through and comes back empty
    // for slivers, which are skipped.
    std::vector<Vec2> hull = ConvexHull(piece);
    if (!hull.empty()) SplitConvex(hull, maxVertices, out);
  }
  return out;
}

}  // namespace eng::polygon
