#pragma once
// Draws the win panel's flying bones over the dimmed level and behind the panel's board (the
// template puts it between the two). The bones are level fragments with bodies and world sprites;
// the world is drawn before the interface, so their pictures are drawn here, from their world
// placement through the main camera.
#include "engine/ui/graphic.h"

namespace game {

class WinPanelController;

class WinBonesOverlay : public eng::Graphic {
 public:
  void DrawUi(eng::UiDrawContext& ctx, const eng::UiNode& node) override;
  // How many bones the last draw showed (tests, reports).
  int drawnLastTime() const { return drawn_; }

 private:
  int drawn_ = 0;
};

}  // namespace game
