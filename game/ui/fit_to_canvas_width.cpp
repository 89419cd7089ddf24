/*
 * Recomputes a uniform scale in LateUpdate from the canvas width, so a resized window is followed.
 */
#include "game/ui/fit_to_canvas_width.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/reflection.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace game {

TC_REGISTER_COMPONENT(FitToCanvasWidth) { t.Field("margin", &FitToCanvasWidth::margin); }

void FitToCanvasWidth::LateUpdate() {
  auto* rect = GetComponent<eng::RectTransform>();
  eng::Canvas* canvas = rect ? rect->canvas() : nullptr;
  if (!canvas) return;
  float width = rect->sizeDelta.x;
  float room = canvas->size().x - 2 * margin;
  // With margin 24, a canvas 1008 wide leaves 960, so a 1200-wide rectangle gets 0.8.
  float scale = width > 0 && room > 0 ? std::min(1.0f, room / width) : 1.0f;
  // The transform is compared too, so a scale set by other code is put back.
  if (std::fabs(scale - _scale) < 1e-4f && std::fabs(transform().localScale().x - scale) < 1e-4f) return;
  _scale = scale;
  transform().SetLocalScale({scale, scale, 1});
}

}  // namespace game
