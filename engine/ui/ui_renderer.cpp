/*
 * Draws a canvas in three steps: refresh the elements' visuals, build the list of placed nodes,
 * then draw their graphics in that order. The refresh comes first so that a checkmark or tint
 * changed since the last draw shows in this one.
 */
#include "engine/ui/ui_renderer.h"

#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_element.h"
#include "engine/ui/ui_tree.h"

namespace eng {

void RefreshUiVisuals(SceneObject& root) {
  if (!root.activeInHierarchy()) return;
  for (UiElement* e : root.GetComponents<UiElement>())
    if (e->isActiveAndEnabled()) e->RefreshVisuals();
  // Copy: refreshing may add components but never children.
  for (Transform* child : root.transform().children())
    if (!child->gameObject().IsDestroyed()) RefreshUiVisuals(child->gameObject());
}

void DrawTree(GeometryBatch& batch, const UiTree& tree) {
  UiDrawContext ctx(batch, tree);
  for (const UiNode& node : tree.nodes) {
    // Skips the whole node before its components are searched; a negative index means that no mask
    // covers it.
    if (node.mask >= 0 && tree.FullyMasked(node.mask)) continue;
    for (const auto& c : node.object->components()) {
      auto* g = dynamic_cast<Graphic*>(c.get());
      if (g && g->isActiveAndEnabled()) g->DrawUi(ctx, node);
    }
  }
}

void DrawCanvas(GeometryBatch& batch, Canvas& canvas) {
  RefreshUiVisuals(canvas.gameObject());
  UiTree tree;
  // A canvas that cannot be placed draws nothing, although its elements have been refreshed.
  if (!tree.Build(canvas)) return;
  DrawTree(batch, tree);
}

void DrawScreenCanvases(GeometryBatch& batch, int, int) {
  for (Canvas* c : Canvas::ScreenCanvasesInDrawOrder()) DrawCanvas(batch, *c);
}

}  // namespace eng
