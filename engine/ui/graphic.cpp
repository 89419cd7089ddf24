/*
 * Sends interface shapes to the geometry batch through one path: RectQuad maps a node's rectangle
 * to window pixels, Quad attaches texture coordinates and colour, and Polygon applies the soft
 * masks before batching.
 */
#include "engine/ui/graphic.h"

#include "engine/scene/reflection.h"
#include "engine/ui/soft_mask.h"

namespace eng {

TC_REGISTER_COMPONENT(Graphic) {
  t.Field("color", &Graphic::color).Field("raycastTarget", &Graphic::raycastTarget);
}

void UiDrawContext::Polygon(Texture* texture, const Vertex2* v, int n, int mask) {
  if (n < 3) return;
  if (mask < 0) {
    batch_.Polygon(texture, v, n);
    return;
  }
  // Each mask cuts the pieces left by the one before, from the node's own mask up through its
  // parents to index -1. A cut can yield several pieces or none; once none are left the walk
  // stops.
  std::vector<std::vector<Vertex2>> pieces{std::vector<Vertex2>(v, v + n)}, next;
  for (int m = mask; m >= 0 && !pieces.empty(); m = tree_.masks[m].parent) {
    next.clear();
    for (auto& piece : pieces) SoftMask::Cut(tree_.masks[m], piece, next);
    pieces.swap(next);
  }
  for (const auto& piece : pieces) batch_.Polygon(texture, piece.data(), static_cast<int>(piece.size()));
}

void UiDrawContext::Quad(Texture* texture, const Vec2 corners[4], const Vec2 uv[4], const Color& color, int mask) {
  Vertex2 v[4];
  for (int i = 0; i < 4; ++i) v[i] = {corners[i], uv[i], color};
  Polygon(texture, v, 4, mask);
}

void UiDrawContext::RectQuad(Texture* texture, const UiNode& node, const Rect& r, const Rect& uv, const Color& color) {
  // Degenerate or fully transparent rectangles never reach the mask cutting.
  if (r.w == 0 || r.h == 0 || color.a <= 0) return;
  Vec2 corners[4] = {node.toScreen.Apply({r.x, r.y}), node.toScreen.Apply({r.xMax(), r.y}),
                     node.toScreen.Apply({r.xMax(), r.yMax()}), node.toScreen.Apply({r.x, r.yMax()})};
  // uv rectangles are given with y down the texture: its top row is uv.y.
  Vec2 tex[4] = {{uv.x, uv.yMax()}, {uv.xMax(), uv.yMax()}, {uv.xMax(), uv.y}, {uv.x, uv.y}};
  Quad(texture, corners, tex, color, node.mask);
}

}  // namespace eng
