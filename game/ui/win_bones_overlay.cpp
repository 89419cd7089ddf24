/*
 * Projects the bones thrown by the win panel from the world to the screen and adds them to the
 * interface as quads, in pool order.
 */
#include "game/ui/win_bones_overlay.h"

#include <algorithm>

#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "engine/scene/reflection.h"
#include "game/level/piece_controller.h"
#include "game/ui/win_panel_controller.h"

namespace game {

TC_REGISTER_COMPONENT_BASE(WinBonesOverlay, eng::Graphic) {}

void WinBonesOverlay::DrawUi(eng::UiDrawContext& ctx, const eng::UiNode& node) {
  drawn_ = 0;
  WinPanelController* panel = gameObject().GetComponentInParent<WinPanelController>();
  eng::Camera* cam = eng::Camera::main();
  if (!panel || !cam) return;
  // The count is capped at the pool's size, which is zero when the panel has no piece templates.
  int thrown = std::min(panel->bonesThrown(), static_cast<int>(panel->bonesArray.size()));
  for (int i = 0; i < thrown; ++i) {
    PieceController* piece = panel->bonesArray[i].Get();
    if (!piece || !piece->gameObject().activeInHierarchy()) continue;
    // The panel disables this renderer when it throws the bone, but its sprite, colour and corners
    // are still read here. Testing whether it is enabled would drop the thrown bones.
    eng::SpriteRenderer* r = piece->_rendererPiece.Get();
    if (!r || !r->sprite || !r->sprite->texture) continue;
    eng::Color c = r->color * drawColor();
    if (c.a <= 0) continue;
    eng::Vec2 world[4], local[4], uv[4];
    r->WorldCorners(world);
    eng::SpriteQuad(*r->sprite, r->flipX, r->flipY, local, uv);
    eng::Vec2 screen[4];
    for (int k = 0; k < 4; ++k) screen[k] = cam->WorldToScreen(world[k]);
    ctx.Quad(r->sprite->texture.get(), screen, uv, c, node.mask);
    ++drawn_;
  }
}

}  // namespace game
