/*
 * Shows a text and, on closing, runs the opener's action, plays the click and then removes the box
 * if asked to.
 */
#include "game/ui/message_box_controller.h"

#include "engine/scene/reflection.h"
#include "engine/ui/text.h"

namespace game {

TC_REGISTER_COMPONENT_BASE(MessageBoxController, PanelBase) {
  t.Field("messageText", &MessageBoxController::messageText)
      .Field("destroyBoxWhenClose", &MessageBoxController::destroyBoxWhenClose)
      .Method("CloseMessageBox", &MessageBoxController::CloseMessageBox);
}

void MessageBoxController::Start() { InitPanel(nullptr); }

void MessageBoxController::SetText(const std::string& text) {
  if (eng::Text* t = messageText.Get()) t->text = text;
}

void MessageBoxController::CloseMessageBox() {
  if (actionByClose) {
    // The copy keeps the callable alive while it runs, even if the action replaces or clears
    // actionByClose.
    auto action = actionByClose;
    action();
  }
  PlayButtonClick();
  // A box that stays is left for its opener to remove.
  if (destroyBoxWhenClose) eng::Destroy(&gameObject());
}

}  // namespace game
