/*
 * Runs the fades as routines that move the opacities one step per frame end. Each public fade
 * stops the routine in progress, stores its action in tempAction and starts a new routine, whose
 * handle fade_ marks that a fade is running. The opacities carry over from one fade to the next,
 * so a new fade goes on from the darkness the last one reached. SetAlphas and Show change the
 * state and hand it to ApplyLook.
 */
#include "game/core/loading_screen_controller.h"

#include <algorithm>

#include "engine/base/log.h"
#include "engine/scene/engine.h"
#include "engine/scene/reflection.h"
#include "game/core/constants.h"

namespace game {

TC_REGISTER_COMPONENT(LoadingScreenController) {
  t.Field("label", &LoadingScreenController::label).Field("background", &LoadingScreenController::background);
}

namespace {
// Ten steps of 0.1 must land exactly on 1 and 0, whatever the rounding of the sums.
float StepUp(float a) {
  a += Constants::FADE_SPEED;
  return a > 1.0f - 1e-4f ? 1.0f : a;
}
float StepDown(float a) {
  a -= Constants::FADE_SPEED;
  return a < 1e-4f ? 0.0f : a;
}
}  // namespace

void LoadingScreenController::Awake() {
  SetAlphas(0, 0);
  Show(false, false);
}

void LoadingScreenController::OnEnable() {
  if (localizedOnce_) return;
  localizedOnce_ = true;
  LocalizeLabel();
}

void LoadingScreenController::StopFade() {
  // The stopped routine no longer reaches its action, and the caller then replaces tempAction, so
  // the old action never runs.
  if (fade_) StopRoutine(fade_);
  fade_ = {};
}

void LoadingScreenController::FadeCloseOpenScene(const std::string& sceneName, std::function<void()> pAfter) {
  StopFade();
  tempSceneName = sceneName;
  tempAction = std::move(pAfter);
  Show(true, true);
  LocalizeLabel();
  fade_ = StartRoutine(CloseOpenScene());
}

eng::Routine LoadingScreenController::CloseOpenScene() {
  for (;;) {
    co_await eng::EndOfFrame();
    // The opacity is tested after the wait, so full black has had a frame on the screen before the
    // loop ends.
    if (backgroundAlpha_ >= 1) break;
    SetAlphas(StepUp(backgroundAlpha_), StepUp(labelAlpha_));
  }
  co_await eng::EndOfFrame();
  load_ = eng::Engine::Get().scenes().LoadSceneAsync(tempSceneName);
  // The routine's own share keeps the load object alive while it waits, even if load_ is replaced.
  std::shared_ptr<eng::AsyncLoad> load = load_;
  while (!load->isDone) co_await eng::NextFrame();
  if (load->failed) eng::Log::Error("the scene \"", load->sceneName, "\" could not be loaded; staying where we are");
  co_await FadeOutAfterLoad(!load->failed);
}

eng::Routine LoadingScreenController::FadeOutAfterLoad(bool loaded) {
  co_await eng::Seconds(0.5);
  for (;;) {
    co_await eng::EndOfFrame();
    if (backgroundAlpha_ <= 0) break;
    SetAlphas(StepDown(backgroundAlpha_), StepDown(labelAlpha_));
  }
  Show(false, false);
  // The handle is cleared and the action moved out before the call, since the action may start
  // another fade, which sets both fade_ and tempAction.
  fade_ = {};
  std::function<void()> after = std::move(tempAction);
  // A moved-from std::function has an unspecified value, so it is emptied explicitly.
  tempAction = nullptr;
  // The action belongs to the scene that was asked for; without it there is nothing to act on.
  if (after && loaded) after();
}

void LoadingScreenController::FadeClose(std::function<void()> pAction) {
  StopFade();
  tempAction = std::move(pAction);
  Show(true, false);
  fade_ = StartRoutine(CloseBackground());
}

eng::Routine LoadingScreenController::CloseBackground() {
  for (;;) {
    co_await eng::EndOfFrame();
    if (backgroundAlpha_ >= 1) break;
    SetAlphas(StepUp(backgroundAlpha_), labelAlpha_);
  }
  fade_ = {};
  std::function<void()> action = std::move(tempAction);
  tempAction = nullptr;
  if (action) action();
}

void LoadingScreenController::FadeOpen(std::function<void()> pAction) {
  StopFade();
  tempAction = std::move(pAction);
  // Show is not called here: the background is expected to be up already, as FadeClose leaves it.
  fade_ = StartRoutine(OpenBackground());
}

eng::Routine LoadingScreenController::OpenBackground() {
  for (;;) {
    co_await eng::EndOfFrame();
    if (backgroundAlpha_ <= 0) break;
    SetAlphas(StepDown(backgroundAlpha_), labelAlpha_);
  }
  Show(false, false);
  fade_ = {};
  std::function<void()> action = std::move(tempAction);
  tempAction = nullptr;
  if (action) action();
}

void LoadingScreenController::SetAlphas(float backgroundAlpha, float labelAlpha) {
  backgroundAlpha_ = std::clamp(backgroundAlpha, 0.0f, 1.0f);
  labelAlpha_ = std::clamp(labelAlpha, 0.0f, 1.0f);
  ApplyLook();
}

void LoadingScreenController::Show(bool backgroundShown, bool labelShown) {
  backgroundShown_ = backgroundShown;
  labelShown_ = labelShown;
  ApplyLook();
}

}  // namespace game
