/*
 * Hands the main camera to the canvas on the same object once, in Start, and does nothing without
 * a canvas.
 */
#include "game/ui/set_canvas_to_main_camera.h"

#include "engine/render/camera.h"
#include "engine/scene/reflection.h"
#include "engine/ui/canvas.h"

namespace game {

TC_REGISTER_COMPONENT(SetCanvasToMainCamera) {}

void SetCanvasToMainCamera::Start() {
  if (auto* canvas = GetComponent<eng::Canvas>()) canvas->SetWorldCamera(eng::Camera::main());
}

}  // namespace game
