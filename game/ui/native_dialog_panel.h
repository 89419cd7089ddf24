#pragma once
// The two-button question of the platform side, drawn by the game: a panel over everything,
// which survives scene changes like a window of the system would, and which calls the asking
// object's method back by name when the player answers. It cannot be dismissed without an
// answer, so the asker always hears back.
#include <string>

#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "platform/dialog.h"

namespace eng {
class Text;
}

namespace game {

class NativeDialogPanel : public eng::Component {
 public:
  static inline eng::Handle<NativeDialogPanel> Instance;  // the open question, or empty
  static constexpr const char* kTemplate = "ui/nativeDialogPanel";
  // Shows the question; false (logged) when another one is open or the template cannot be made.
  static bool Show(const platform::DialogRequest& request);

  // ---- Set in the template ------------------------------------------------------------------
  eng::Handle<eng::Text> titleText;
  eng::Handle<eng::Text> messageText;
  eng::Handle<eng::Text> yesText;
  eng::Handle<eng::Text> noText;
  eng::Handle<eng::Text> noteText;  // optional

  platform::DialogRequest request;

  // The buttons.
  void Yes();
  void No();

  void OnDestroy() override;

 private:
  void Answer(bool yes);
  bool answered_ = false;
};

// Installs into platform::Services: every question goes to a NativeDialogPanel.
class InGameDialogPresenter final : public platform::DialogPresenter {
 public:
  bool Show(const platform::DialogRequest& request) override { return NativeDialogPanel::Show(request); }
};

}  // namespace game
