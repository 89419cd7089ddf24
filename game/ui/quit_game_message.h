#pragma once
// The main menu's question whether to quit the game: "yes" quits, "no" and the back key ask the
// main menu to close the question.
#include "engine/scene/handle.h"
#include "game/ui/panel_base.h"

namespace game {

class QuitGameMessage : public PanelBase {
 public:
  // The main menu that opened the question; it answers "CloseQuitGameMessage".
  eng::Handle<eng::Component> _mainMenuController;

  void Start() override;
  // Bound to "yes".
  void QuitGame();
  // Bound to "no".
  void CloseMessageBox();
  void BackPuttonPressed() override { CloseMessageBox(); }
};

}  // namespace game
