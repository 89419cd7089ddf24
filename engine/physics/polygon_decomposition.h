#pragma once
// Turning designer outlines into pieces the physics engine accepts: convex, counter-clockwise,
// at most `maxVertices` corners each, none degenerate.
#include <vector>

#include "engine/base/math.h"

namespace eng::polygon {

// Points closer than this are one point; pieces smaller than kMinArea are dropped.
inline constexpr float kWeldDistance = 0.0025f;
inline constexpr float kMinArea = 1e-6f;

// Twice the signed area (positive for counter-clockwise outlines).
float SignedArea2(const std::vector<Vec2>& pts);

// The convex hull, counter-clockwise, with near-duplicate and collinear points removed.
// Empty when the points do not span an area.
std::vector<Vec2> ConvexHull(const std::vector<Vec2>& pts);

bool IsConvex(const std::vector<Vec2>& ccw);

// Convex pieces covering a simple outline (either winding, concave or not). A self-crossing
// outline cannot be split; it falls back to its convex hull and `*fellBack` is set.
std::vector<std::vector<Vec2>> Decompose(const std::vector<Vec2>& outline, int maxVertices, bool* fellBack = nullptr);

}  // namespace eng::polygon
