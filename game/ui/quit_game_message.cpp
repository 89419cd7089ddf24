#include "game/ui/quit_game_message.h"

#include "engine/scene/reflection.h"
#include "game/core/game_manager.h"

namespace game {

TC_REGISTER_COMPONENT_BASE(QuitGameMessage, PanelBase) {
  t.Field("_mainMenuController", &QuitGameMessage::_mainMenuController)
      .Method("QuitGame", &QuitGameMessage::QuitGame)
      .Method("CloseMessageBox", &QuitGameMessage::CloseMessageBox);
}

void QuitGameMessage::Start() { InitPanel(nullptr); }

void QuitGameMessage::QuitGame() { GameManager::Instance().QuitGameHandler(); }

void QuitGameMessage::CloseMessageBox() {
  // The main menu closes its own question (a click and the question goes).
  if (eng::Component* menu = _mainMenuController.Get())
    if (eng::CallMethod(*menu, "CloseQuitGameMessage") > 0) return;
  // A question opened without a menu behind it closes itself the same way.
  PlayButtonClick();
  eng::Destroy(&gameObject());
}

}  // namespace game
