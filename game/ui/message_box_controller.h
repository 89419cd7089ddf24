#pragma once
// A message with one close button. Whoever opens it may set what closing does and whether the
// box goes away on its own when closed; the back key closes it too.
#include <functional>
#include <string>

#include "engine/scene/handle.h"
#include "game/ui/panel_base.h"

namespace eng {
class Text;
}

namespace game {

class MessageBoxController : public PanelBase {
 public:
  eng::Handle<eng::Text> messageText;
  std::function<void()> actionByClose;
  bool destroyBoxWhenClose = true;

  void Start() override;
  void SetText(const std::string& text);
  // Bound to the close button.
  void CloseMessageBox();
  void BackPuttonPressed() override { CloseMessageBox(); }
};

}  // namespace game
