#pragma once
// Something an interface tree draws (images, texts), with the colour it is drawn in and whether
// pointer hits stop on it.
#include <vector>

#include "engine/render/geometry_batch.h"
#include "engine/scene/component.h"
#include "engine/ui/ui_tree.h"

namespace eng {

class Texture;

// Draws one tree's graphics into a batch, cut by the soft masks over each node.
class UiDrawContext {
 public:
  UiDrawContext(GeometryBatch& batch, const UiTree& tree) : batch_(batch), tree_(tree) {}
  const UiTree& tree() const { return tree_; }
  float pixelsPerUnit() const { return tree_.pixelsPerUnit; }
  // A convex polygon in window pixels.
  void Polygon(Texture* texture, const Vertex2* v, int n, int mask);
  // Corners in window pixels, in order around the quad.
  void Quad(Texture* texture, const Vec2 corners[4], const Vec2 uv[4], const Color& color, int mask);
  // A rectangle of a node's own space.
  void RectQuad(Texture* texture, const UiNode& node, const Rect& local, const Rect& uv, const Color& color);

 private:
  GeometryBatch& batch_;
  const UiTree& tree_;
  std::vector<Vertex2> scratch_;
};

class Graphic : public Component {
 public:
  Color color = Color::White();
  bool raycastTarget = true;
  // Set by the button or toggle that drives this graphic; multiplies `color` when drawn.
  Color tint = Color::White();

  Color drawColor() const { return color * tint; }
  virtual void DrawUi(UiDrawContext& ctx, const UiNode& node) = 0;
};

}  // namespace eng
