/*
 * Runs the on-screen controls of a level: the pause button, the boss countdown, the boss life bar
 * and the fader mask. InitUILevel has to come first, since it finds the button that the enable,
 * disable and query methods work on and hides the boss-only parts. A pause press only posts a
 * notification and turns the button off. The button picture fades through two flags that Update
 * reads each frame, while the fader runs as a routine that calls a stored action when it ends.
 */
#include "game/level/level_ui_controller.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/audio/sound_source.h"
#include "engine/base/log.h"
#include "engine/scene/reflection.h"
#include "engine/time/tween.h"
#include "engine/ui/image.h"
#include "engine/ui/soft_mask.h"
#include "engine/ui/text.h"
#include "game/core/constants.h"
#include "game/core/notification_center.h"
#include "game/level/boss_level_links.h"
#include "game/level/level_controller.h"

namespace game {

TC_REGISTER_COMPONENT_BASE(LevelUIController, PanelBase) {
  t.Field("fader", &LevelUIController::fader)
      .Field("pauseButton", &LevelUIController::pauseButton)
      .Field("touchAreaOfPauseButton", &LevelUIController::touchAreaOfPauseButton)
      .Field("timerOfStartBossLevel", &LevelUIController::timerOfStartBossLevel)
      .Field("healthBarParent", &LevelUIController::healthBarParent)
      .Field("healthBar", &LevelUIController::healthBar)
      .Field("audioSourceLevelUI", &LevelUIController::audioSourceLevelUI)
      .Field("countdownUsual", &LevelUIController::countdownUsual)
      .Field("countdownFinal", &LevelUIController::countdownFinal)
      .Method("PausePressed", &LevelUIController::PausePressed)
      .Method("EnablePauseButton", &LevelUIController::EnablePauseButton)
      .Method("DisablePauseButton", &LevelUIController::DisablePauseButton)
      .Method("UpdateLivesofBoss", &LevelUIController::UpdateLivesofBoss)
      .Method("ShakeHealthBar", &LevelUIController::ShakeHealthBar);
}

namespace {
constexpr float kPauseFadeRate = 10;       // the pause picture's alpha approaches its target at Δt × 10
constexpr float kFaderStep = 0.01f;        // cut-off taken off per fader step
constexpr float kFaderStepSeconds = 0.01f;
constexpr float kHitShakeDegrees = 0.4f;
constexpr float kHitShakeSeconds = 0.01f;
constexpr float kBarShakeDegrees = 4.5f;
constexpr float kBarShakeSeconds = 0.32f;
}  // namespace

// The running level must be registered before this is called: without it only the base panel is
// set up, and the button, timer, life bar and fader stay untouched.
void LevelUIController::InitUILevel() {
  InitPanel(nullptr);
  LevelController* level = LevelController::levelController.Get();
  if (!level) return;
  if (eng::RectTransform* area = touchAreaOfPauseButton.Get()) {
    // Taps near the button still reach it.
    float s = level->scaleForPauseButtonArea;
    area->transform().SetLocalScale({s, s, 1});
  }
  // A button on the touch area wins over one on the picture. If neither has one, the handle stays
  // empty and IsPauseButtonEnabled reports false.
  eng::Button* button = nullptr;
  if (eng::RectTransform* area = touchAreaOfPauseButton.Get()) button = area->GetComponent<eng::Button>();
  if (!button)
    if (eng::Image* picture = pauseButton.Get()) button = picture->GetComponent<eng::Button>();
  _pauseButtonC = button;
  ActiveTimer(false);
  ActiveHealthBar(false);
  // FadeOutFader counts down from the current cut-off, so this sets the starting point of its full
  // run.
  if (eng::SoftMask* mask = fader.Get()) mask->cutOff = 1;
}

void LevelUIController::PausePressed() {
  eng::Log::Info("pause");
  PlayButtonClick();
  NotificationCenter::getI().postNotification(Constants::LEVEL_PAUSE_NOTIFY, &gameObject());
  // A second press is not taken until EnablePauseButton turns the button on again.
  DisablePauseButton();
}

void LevelUIController::DisablePauseButton() {
  // The picture stops taking touches and fades out; the button stops acting.
  if (eng::Image* picture = pauseButton.Get()) picture->raycastTarget = false;
  if (eng::Button* button = _pauseButtonC.Get()) button->interactable = false;
  // At most one of the two flags is set, so the latest call wins; a fade reversed halfway goes on
  // from the alpha it had reached.
  _isDisablingPauseButton = true;
  _isEnablingPauseButton = false;
}

void LevelUIController::EnablePauseButton() {
  if (eng::Image* picture = pauseButton.Get()) picture->raycastTarget = true;
  if (eng::Button* button = _pauseButtonC.Get()) button->interactable = true;
  _isEnablingPauseButton = true;
  _isDisablingPauseButton = false;
}

// Asks whether the button can act, not how visible it is: during the fade-in this is already true.
bool LevelUIController::IsPauseButtonEnabled() const {
  eng::Button* button = _pauseButtonC.Get();
  return button && button->interactable && button->isActiveAndEnabled();
}

void LevelUIController::Update() {
  if (!_isDisablingPauseButton && !_isEnablingPauseButton) return;
  eng::Image* picture = pauseButton.Get();
  if (!picture) return;
  float target = _isDisablingPauseButton ? 0.0f : 1.0f;
  // Each frame covers a share of the remaining distance: at 0.02 s per frame that is 0.2, so a
  // fade-out goes 1, 0.8, 0.64 and so on. It would only creep towards the target, so within 0.001
  // the alpha snaps to it and both flags clear, which ends the per-frame work.
  float a = eng::Lerp(picture->color.a, target, eng::Time::deltaTime() * kPauseFadeRate);
  if (std::fabs(a - target) < 0.001f) {
    a = target;
    _isDisablingPauseButton = _isEnablingPauseButton = false;
  }
  picture->color.a = a;
}

void LevelUIController::SetTimerNumer(int n) {
  if (eng::SoundSource* source = audioSourceLevelUI.Get()) {
    // Zero closes the countdown and gets the final sound; other numbers get the usual one.
    source->clip = n != 0 ? countdownUsual : countdownFinal;
    source->Play();
  }
  if (eng::Text* text = timerOfStartBossLevel.Get()) text->text = std::to_string(n);
}

void LevelUIController::ActiveTimer(bool shown) {
  if (eng::Text* text = timerOfStartBossLevel.Get()) text->gameObject().SetActive(shown);
}

void LevelUIController::ActiveHealthBar(bool shown) {
  if (eng::RectTransform* frame = healthBarParent.Get()) frame->gameObject().SetActive(shown);
}

void LevelUIController::UpdateLivesofBoss() {
  BossLevelControllerBase* boss = BossLevelControllerBase::bossLevelController.Get();
  eng::Image* fill = healthBar.Get();
  if (!boss || !fill) return;
  // With no lives left the bar collapses on all axes, and the return skips the shake.
  if (boss->bossLives <= 0) {
    fill->transform().SetLocalScale({0, 0, 0});
    return;
  }
  // Full at the starting lives: a recovery's last step may pass them, a boss may start above or
  // below 100, and the bar never grows past its frame.
  float full = static_cast<float>(std::max(1, boss->_initLives));
  // With 200 starting lives, 150 left give a width of 0.75, while 220 would give 1.1 and are held
  // at 1. The floor of 1 on the divisor rules out a division by zero.
  fill->transform().SetLocalScale({std::min(1.0f, static_cast<float>(boss->bossLives) / full), 1, 1});
  if (eng::RectTransform* frame = healthBarParent.Get()) {
    eng::TweenOptions o;
    o.time = kHitShakeSeconds;
    // The frame shakes on every update with lives left, whether they fell or rose.
    eng::TweenService().ShakeRotation(&frame->gameObject(), {0, 0, kHitShakeDegrees}, o);
  }
}

void LevelUIController::ShakeHealthBar() {
  if (eng::RectTransform* frame = healthBarParent.Get()) {
    eng::TweenOptions o;
    o.time = kBarShakeSeconds;
    eng::TweenService().ShakeRotation(&frame->gameObject(), {0, 0, kBarShakeDegrees}, o);
  }
}

eng::SceneObject* LevelUIController::faderObject() const {
  eng::SoftMask* mask = fader.Get();
  return mask ? &mask->gameObject() : nullptr;
}

// A new call replaces both the routine and the stored action, so the action of an unfinished fade
// never runs.
void LevelUIController::FadeOutFader(std::function<void()> action) {
  _actionAfterFadeOut = std::move(action);
  if (_faderRoutine) StopRoutine(_faderRoutine);
  _faderRoutine = StartRoutine(_FadeOut());
}

// From a cut-off of 1 this takes about 100 steps of 0.01 s, so at least about a second. If the
// mask is missing or already at 0 the loop ends at once, and the action still runs.
eng::Routine LevelUIController::_FadeOut() {
  while (eng::SoftMask* mask = fader.Get()) {
    if (mask->cutOff <= 0) break;
    mask->cutOff = std::fmax(0.0f, mask->cutOff - kFaderStep);
    // Repeated float subtraction can leave a tiny remainder, which would cost one more step.
    if (mask->cutOff < 1e-4f) mask->cutOff = 0;
    co_await eng::Seconds(kFaderStepSeconds);
  }
  // The handle is cleared before the action runs, so an action that calls FadeOutFader again does
  // not stop the routine it is running in. The local copy keeps the action alive if that call
  // replaces the stored one.
  _faderRoutine = {};
  if (_actionAfterFadeOut) {
    auto action = _actionAfterFadeOut;
    action();
  }
}

}  // namespace game
