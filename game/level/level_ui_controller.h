#pragma once
// The in-level HUD: the pause button (with a touch area larger than its picture), the boss
// level's start countdown and health bar, and a full-screen fader that closes when the big boss
// dies. It is a panel, so its buttons can be switched off and on together.
#include <functional>

#include "engine/audio/sound_clip.h"
#include "engine/scene/handle.h"
#include "game/ui/panel_base.h"

namespace eng {
class Image;
class SoftMask;
class SoundSource;
class Text;
}  // namespace eng

namespace game {

class LevelUIController : public PanelBase {
 public:
  using Sender = eng::SceneObject*;

  // ---- Set in the HUD template ------------------------------------------------------------
  eng::Handle<eng::SoftMask> fader;  // cut-off 1 is open, 0 is closed
  eng::Handle<eng::Image> pauseButton;
  eng::Handle<eng::RectTransform> touchAreaOfPauseButton;
  eng::Handle<eng::Text> timerOfStartBossLevel;
  eng::Handle<eng::RectTransform> healthBarParent;
  eng::Handle<eng::Image> healthBar;
  eng::Handle<eng::SoundSource> audioSourceLevelUI;
  eng::SoundClipRef countdownUsual;
  eng::SoundClipRef countdownFinal;

  // ---- Runtime ------------------------------------------------------------------------------
  eng::Handle<eng::Button> _pauseButtonC;
  std::function<void()> _actionAfterFadeOut;
  bool _isDisablingPauseButton = false;
  bool _isEnablingPauseButton = false;

  // Set-up, called by the level controller.
  void InitUILevel();
  // The pause button's press.
  void PausePressed();
  void EnablePauseButton();
  void DisablePauseButton();
  void EnableButtonPauseHandler(Sender) { EnablePauseButton(); }
  void DisableButtonPauseHandler(Sender) { DisablePauseButton(); }
  void LevelCompletedHandler(Sender) { DisablePauseButton(); }
  bool IsPauseButtonEnabled() const;

  // Boss level.
  void SetTimerNumer(int n);
  void ActiveTimer(bool shown);
  void ActiveHealthBar(bool shown);
  void UpdateLivesofBoss();
  void ShakeHealthBar();
  // Closes the fader, then runs the action.
  void FadeOutFader(std::function<void()> action);
  eng::SceneObject* faderObject() const;

  // The pause button's fade; replaces the panels' back-key check (the level has its own).
  void Update() override;

 private:
  eng::Routine _FadeOut();
  eng::RoutineHandle _faderRoutine;
};

}  // namespace game
