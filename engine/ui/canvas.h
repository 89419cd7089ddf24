#pragma once
// The root of an interface tree. A screen-space canvas covers the window and is scaled from its
// reference resolution (1280x720, matching the height unless `matchWidthOrHeight` says
// otherwise), so a layout made for 720 lines fills any window. Canvases draw over the world in
// `sortOrder` (then creation order) and take pointer input in the reverse order.
// A world-space canvas is placed in the world by its object's transform (one canvas unit = one
// unit of its object's local space) and draws among the sprites by `sortingLayer` and
// `sortOrder`; it takes no pointer input.
#include <string>
#include <vector>

#include "engine/render/camera.h"
#include "engine/render/draw_list.h"
#include "engine/scene/component.h"
#include "engine/scene/field_codec.h"

namespace eng {

enum class CanvasRenderMode { ScreenSpace, WorldSpace };
TC_ENUM_NAMES(CanvasRenderMode, {"ScreenSpace", CanvasRenderMode::ScreenSpace}, {"WorldSpace", CanvasRenderMode::WorldSpace})

class Canvas : public Component, public WorldDrawable {
 public:
  Canvas();
  ~Canvas() override;

  CanvasRenderMode renderMode = CanvasRenderMode::ScreenSpace;
  int sortOrder = 0;
  std::string sortingLayer = "Default";  // world space only
  Vec2 referenceResolution{1280, 720};
  float matchWidthOrHeight = 1;  // 0 matches the width, 1 the height
  // The camera the canvas belongs to. Screen-space canvases always cover the window; the
  // camera is kept for the code that asks.
  Handle<Camera> worldCamera;
  void SetWorldCamera(Camera* camera) { worldCamera = camera; }

  // Window pixels per canvas unit for a window of w × h.
  static float ScaleFactorFor(Vec2 reference, float match, int w, int h);
  // Window pixels per canvas unit (screen space: from the window size; world space: at the main camera).
  float scaleFactor() const;
  // The canvas's size in canvas units.
  Vec2 size() const;
  bool isRootCanvas() const;
  Canvas* rootCanvas();

  // The canvas's own space (canvas units, y up, origin at its pivot) to window pixels, and its
  // rectangle in that space. False for a world-space canvas when there is no camera.
  bool RootPlacement(Affine2& toScreen, Rect& rect) const;

  static const std::vector<Canvas*>& All();
  // Active, enabled root screen-space canvases, bottom first.
  static std::vector<Canvas*> ScreenCanvasesInDrawOrder();

  void OnEnable() override { ShowInWorld(); }
  void OnDisable() override { HideFromWorld(); }

  const Component& drawableComponent() const override { return *this; }
  const std::string& drawSortingLayer() const override { return sortingLayer; }
  int drawSortingOrder() const override { return sortOrder; }
  bool DrawBounds(Rect& out) override;
  void Draw(WorldDrawContext& ctx) override;

 private:
  size_t index_ = 0;
};

}  // namespace eng
