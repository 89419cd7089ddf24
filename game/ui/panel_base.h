#pragma once
// The base of every pop-up panel and of the level HUD: it puts the panel's canvas in front of the
// main camera, collects the buttons under its button parents so they can be switched together,
// slides the panel body in from above (and out again) at a pace that ignores the time scale, and
// turns the back key into BackPuttonPressed, which each panel answers in its own way.
#include <functional>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace game {

class PanelBase : public eng::Component {
 public:
  // ---- Set in the scene -----------------------------------------------------------------------
  // Parents whose direct children may be buttons; those buttons are collected at set-up.
  std::vector<eng::Handle<eng::SceneObject>> parentsWithButtns;
  // The body that slides and is shaken.
  eng::Handle<eng::RectTransform> parentForMove;
  // Its vertical scale multiplies the slide height.
  eng::Handle<eng::RectTransform> backPanel;
  bool shouldDropDown = false;
  bool shouldBeDestroyedWhenDropUp = false;

  // Run when a slide ends.
  std::function<void()> tempActionAfterDrop;

  // Each panel calls this when it starts.
  void InitPanel(std::function<void()> pActionAfterDrop);
  // Measures the slide and, for a panel that drops in, puts the body where the drop begins. A
  // panel that shows before it starts calls it when it is made.
  void PlaceForDrop();
  // Slides the body in (true) or out (false).
  void MovePanel(bool down);
  void SetActiveButtons(bool active);
  virtual void BackPuttonPressed() {}

  bool isButtonsActive() const { return _isButtonsActive; }
  bool isSliding() const;
  float slideHeight() const { return _height; }
  const std::vector<eng::Handle<eng::Button>>& buttons() const { return _buttons; }
  eng::Canvas* canvasUI() const { return _canvasUI.Get(); }

  // The back key goes to BackPuttonPressed while the buttons are on (never during the break step).
  // A panel with its own per-frame step replaces this check.
  void Update() override;

 protected:
  // The back-key test of Update, for panels that extend their per-frame step.
  void CheckBackKey();

  eng::Handle<eng::Canvas> _canvasUI;
  std::vector<eng::Handle<eng::Button>> _buttons;
  float _height = 0;
  bool _isDroppingDown = true;
  bool _isButtonsActive = true;

 private:
  eng::Routine _Slide();
  eng::RoutineHandle _slide;
};

// Plays the interface click, when there is an application root to play it.
void PlayButtonClick();

}  // namespace game
