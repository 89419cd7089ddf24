/*
 * Runs one hand as a chain of callbacks: InitHand starts the fade-in, its end starts the gesture,
 * and StopAndStartNextAnimation, called when a gesture ends, either waits and repeats it or starts
 * the fade-out. A tap or the brick's report sets two flags: _isExposed blocks further reports at
 * once, while _isExposed2 asks StopAndStartNextAnimation to call Expose. Both fades share _Fade,
 * and the sign of alphaSpeed picks the direction. InitHand has to come first, since it sets the
 * owner and the renderer whose alpha the fades watch.
 */
#include "game/level/tutorial_hand_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/reflection.h"
#include "game/level/hands_tutorial_controller.h"
#include "platform/profile.h"

namespace game {

TC_REGISTER_COMPONENT_BASE(TutorialHandController, MovieClipBase) {
  t.Field("tapRadius", &TutorialHandController::tapRadius)
      .Field("pointForTap", &TutorialHandController::pointForTap)
      .Field("pointForVisualTap", &TutorialHandController::pointForVisualTap)
      .Field("eliminatorHand", &TutorialHandController::eliminatorHand)
      .Field("alphaSpeed", &TutorialHandController::alphaSpeed)
      .Method("BrickOfEliminatorHandExposed", &TutorialHandController::BrickOfEliminatorHandExposed);
}

namespace {
constexpr float kGestureRepeatDelay = 0.8f;
// Repeated steps of 0.1 need not add up to exactly 0 or 1; a rest such as 0.00005 is snapped away,
// or the fade would need one more frame.
constexpr float kAlphaSnap = 1e-4f;
}  // namespace

void TutorialHandController::InitHand(HandsTutorialController* owner) {
  InitMovieClipBase(0, false);
  AnimationMovieClipController* clip = GetAnimationOfMovieClip();
  if (clip) clip->SetConcreteFrame(kStillSequence, 0);
  _handsControllerScript = owner;
  if (clip) {
    clip->UseAlphaChangingInAnimation(false);
    if (!clip->animationChildDataArray.empty()) _firstAnimationChild = clip->animationChildDataArray.front().spriteRenderer;
  }
  if (!_firstAnimationChild) _firstAnimationChild = GetComponentInChildren<eng::SpriteRenderer>(true);
  // Expose leaves the speed negative, so the sign is made positive for the fade-in.
  alphaSpeed = std::fabs(alphaSpeed);
  _AddAlpha(-1);
  _StartFade([this] { playAnimTouch(); });
}

void TutorialHandController::_AddAlpha(float delta) {
  for (eng::SpriteRenderer* r : gameObject().GetComponentsInChildren<eng::SpriteRenderer>(true)) {
    float a = std::clamp(r->color.a + delta, 0.0f, 1.0f);
    if (a > 1 - kAlphaSnap) a = 1;
    if (a < kAlphaSnap) a = 0;
    r->color.a = a;
  }
}

void TutorialHandController::_StartFade(std::function<void()> after) {
  actionAfterAlphaChanging = std::move(after);
  if (_fade) StopRoutine(_fade);
  _fade = StartRoutine(_Fade());
}

eng::Routine TutorialHandController::_Fade() {
  // One step at the end of every frame: ten frames at the default speed.
  for (;;) {
    co_await eng::EndOfFrame();
    eng::SpriteRenderer* first = _firstAnimationChild.Get();
    // With no renderer to watch, the fade counts as finished, so its action still runs instead of
    // the loop going on without end.
    float a = first ? first->color.a : (alphaSpeed > 0 ? 1.0f : 0.0f);
    bool going = alphaSpeed > 0 ? a < 1 : a > 0;
    if (going) {
      _AddAlpha(alphaSpeed);
      continue;
    }
    _fade = {};
    if (actionAfterAlphaChanging) {
      // Run from a copy: playAnimTouch clears actionAfterAlphaChanging, which would destroy the
      // function while it runs.
      auto action = actionAfterAlphaChanging;
      action();
    }
    if (AnimationMovieClipController* clip = GetAnimationOfMovieClip()) clip->UseAlphaChangingInAnimation(true);
    co_return;
  }
}

void TutorialHandController::playAnimTouch() {
  AnimationMovieClipController* clip = GetAnimationOfMovieClip();
  if (!clip) return;
  clip->UseAlphaChangingInAnimation(true);
  actionAfterAlphaChanging = nullptr;
  clip->PlayAnimation(kGestureSequence, ClipCallback(this, &TutorialHandController::StopAndStartNextAnimation), true,
                      false, 1, delayBetweenFrames);
}

void TutorialHandController::StopAndStartNextAnimation() {
  if (_isExposed2) {
    _isExposed2 = false;
    Expose();
    return;
  }
  Invoke("playAnimTouch", kGestureRepeatDelay, [this] { playAnimTouch(); });
}

void TutorialHandController::Expose() {
  StopAllRoutines();
  // The routine behind the handle has just been stopped; clearing it keeps _StartFade from
  // stopping it again.
  _fade = {};
  CancelInvoke("playAnimTouch");
  alphaSpeed = -std::fabs(alphaSpeed);
  if (AnimationMovieClipController* clip = GetAnimationOfMovieClip()) {
    clip->StopAnimation();
    clip->SetConcreteFrame(kStillSequence, 0);
  }
  _StartFade([this] { gameObject().SetActive(false); });
}

void TutorialHandController::Update() {
  if (_isExposed || eliminatorHand) return;
  eng::SceneObject* point = pointForTap.Get();
  eng::Camera* cam = eng::Camera::main();
  if (!point || !cam) return;
  eng::Vec2 screen;
  if (platform::Profile::Get().isMobile) {
    if (eng::Input::touchCount() == 0 || eng::Input::GetTouch(0).phase != eng::TouchPhase::Began) return;
    screen = eng::Input::GetTouch(0).position;
  } else {
    if (!eng::Input::GetMouseButtonDown(0)) return;
    screen = eng::Input::mousePosition();
  }
  eng::Vec2 world = cam->ScreenToWorld(screen);
  eng::Vec3 target = point->transform().position();
  // The limit is strict: with tapRadius 1, a tap 0.9 away counts and one exactly 1 away does not.
  if ((world - target.xy()).Length() < tapRadius) _Tapped(target);
}

void TutorialHandController::_Tapped(eng::Vec3 target) {
  if (_isExposed) return;
  _isExposed = true;
  eng::Vec3 visual = target;
  if (eng::SceneObject* v = pointForVisualTap.Get()) visual = v->transform().position();
  if (HandsTutorialController* owner = _handsControllerScript.Get()) owner->CurrentHandExposed(target, visual);
  _isExposed2 = true;
  AnimationMovieClipController* clip = GetAnimationOfMovieClip();
  // With no gesture playing, no callback would come to start the fade-out, so the hand leaves now;
  // a repeat still waiting is cancelled first.
  if (!clip || !clip->isPlaying()) {
    CancelInvoke("playAnimTouch");
    StopAndStartNextAnimation();
  }
}

// Unlike a tap, this only sets the flags: the hand leaves when the gesture that is playing, or the
// next one, ends.
void TutorialHandController::BrickOfEliminatorHandExposed() {
  if (_isExposed) return;
  _isExposed = true;
  if (HandsTutorialController* owner = _handsControllerScript.Get()) owner->EliminatorHandExposed();
  _isExposed2 = true;
}

}  // namespace game
