// How the loading screen's state reaches the screen: the label's text and the background's image
// take the opacities and are drawn only while shown.
#include "game/core/loading_screen_controller.h"

namespace game {

void LoadingScreenController::ApplyLook() {
  if (eng::Image* b = background.Get()) {
    b->color = eng::Color::Black().WithAlpha(backgroundAlpha_);
    b->SetEnabled(backgroundShown_);
  }
  if (eng::Text* l = label.Get()) {
    l->color = l->color.WithAlpha(labelAlpha_);
    l->SetEnabled(labelShown_);
  }
}

void LoadingScreenController::LocalizeLabel() {
  if (eng::Text* l = label.Get()) l->gameObject().SendMessage("Localize");
}

}  // namespace game
