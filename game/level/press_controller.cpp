/*
 * Runs each stroke as a chain of named timers and tweens. _Drop starts the way down and arms two
 * timers, _CompleteDown for the impact effects and _Back for the return; _Back in turn schedules
 * the next _Drop unless a button stroke is still under way. SetUp records the rest and end poses
 * that the tweens move between, so it has to come before the first stroke. PressKillTrigger works
 * apart from this chain and reacts to contact in whatever phase the head is.
 */
#include "game/level/press_controller.h"

#include "engine/audio/sound_source.h"
#include "engine/physics/collider.h"
#include "engine/scene/reflection.h"
#include "engine/time/tween.h"
#include "game/core/constants.h"
#include "game/core/notification_center.h"
#include "game/level/cannon_ball_controller.h"
#include "game/level/damaging_and_killing_object.h"
#include "game/level/level_controller.h"
#include "game/level/monstr_controller.h"
#include "game/level/press_dust_controller.h"

namespace game {

TC_REGISTER_COMPONENT(PressController) {
  using T = PressController;
  t.Field("cycled", &T::cycled)
      .Field("mountObject", &T::mountObject)
      .Field("pressObject", &T::pressObject)
      .Field("distance", &T::distance)
      .Field("timeDown", &T::timeDown)
      .Field("pauseWhenDown", &T::pauseWhenDown)
      .Field("timeUp", &T::timeUp)
      .Field("delayBeforeSoundPunch", &T::delayBeforeSoundPunch)
      .Field("delayBeforeDrop", &T::delayBeforeDrop)
      .Field("shakeBackground", &T::shakeBackground)
      .Field("shakeSky", &T::shakeSky)
      .Field("pressMovingAudioSource", &T::pressMovingAudioSource)
      .Field("pressPunchAudioSource", &T::pressPunchAudioSource)
      .Field("pressDownSound", &T::pressDownSound)
      .Field("pressUpSound", &T::pressUpSound)
      .Field("pressPunchSound", &T::pressPunchSound)
      .Field("dustArray", &T::dustArray)
      .Method("ButtonPressedMessage", &T::ButtonPressedMessage);
}

TC_REGISTER_COMPONENT(PressKillTrigger) {}

namespace {

// The timers are armed and cancelled by these names, so ButtonPressedMessage can clear a stroke in
// progress.
constexpr const char* kDropCall = "_Drop";
constexpr const char* kImpactCall = "_CompleteDown";
constexpr const char* kBackCall = "_Back";

// A null source plays nothing; an empty clip leaves the source with the clip it already holds.
void PlayOn(eng::SoundSource* source, const eng::SoundClipRef& clip) {
  if (!source) return;
  if (clip) source->clip = clip;
  source->Play();
}

}  // namespace

// Runs once, from Start or from a button press that comes sooner. A second run could take a moved
// head for the rest pose and would subscribe to the notification again.
void PressController::SetUp() {
  if (_set) return;
  _set = true;
  if (eng::SceneObject* head = pressObject.Get()) {
    _initPositionOfPress = head->transform().localPosition();
    _endPositionOfPress = _initPositionOfPress - eng::Vec3(0, distance, 0);
  }
  if (eng::SceneObject* arm = mountObject.Get()) {
    _initScaleOfMount = arm->transform().localScale();
    // The arm stretches along y by a fiftieth of the distance: the default 100 adds 2 to its
    // scale.
    _endScaleOfMount = _initScaleOfMount + eng::Vec3(0, distance / 50, 0);
  }
  if (cycled) ScheduleDrop();
  NotificationCenter::getI().addCallback(Constants::LEVEL_COMPLETED_NOTIFY, Callback::Of(this, &PressController::_CanWorkHandler));
  _listening = true;
}

void PressController::Start() { SetUp(); }

void PressController::OnDestroy() {
  if (_listening)
    NotificationCenter::getI().removeCallback(Constants::LEVEL_COMPLETED_NOTIFY, Callback::Of(this, &PressController::_CanWorkHandler));
  _listening = false;
}

// Stops further drops. A stroke already begun still gets its impact and return, since those two
// steps do not test the flag.
void PressController::_CanWorkHandler(eng::SceneObject*) { _canWork = false; }

void PressController::ScheduleDrop() { Invoke(kDropCall, delayBeforeDrop, [this] { _Drop(); }); }

void PressController::_Drop() {
  LevelController* level = LevelController::levelController.Get();
  // Returning here also ends the cycle, because after set-up the next drop is scheduled by _Back,
  // which this drop then never arms.
  if (!level || !_canWork) return;
  eng::TweenOptions o;
  o.time = timeDown;
  o.ease = eng::Ease::EaseInOutQuint;
  o.local = true;
  if (eng::SceneObject* head = pressObject.Get()) {
    o.name = "pressDownTween";
    eng::TweenService().MoveTo(head, _endPositionOfPress, o);
  }
  if (eng::SceneObject* arm = mountObject.Get()) {
    o.name = "scaleDownTween";
    eng::TweenService().ScaleTo(arm, _endScaleOfMount, o);
  }
  PlayOn(pressMovingAudioSource.Get(), pressDownSound);
  // Both delays count from the start of the drop, not from its end. By default the impact comes at
  // 0.4 s, just before the 0.5 s tween finishes, and the return starts at 1 s, so the head rests
  // below for about half a second.
  Invoke(kBackCall, pauseWhenDown, [this] { _Back(); });
  Invoke(kImpactCall, delayBeforeSoundPunch, [this] { _CompleteDown(); });
  level->ReportPressDropPC();
}

void PressController::_CompleteDown() {
  LevelController* level = LevelController::levelController.Get();
  if (!level) return;
  if (shakeBackground) level->ShakeBackground();
  if (shakeSky) level->ShakeSky();
  PlayOn(pressPunchAudioSource.Get(), pressPunchSound);
  for (auto& handle : dustArray)
    if (PressDustController* dust = handle.Get()) dust->Dust();
}

void PressController::_Back() {
  eng::TweenOptions o;
  o.time = timeUp;
  o.ease = eng::Ease::EaseInOutCubic;
  o.local = true;
  if (eng::SceneObject* head = pressObject.Get()) {
    o.name = "pressUpTween";
    // The tween may finish after the press is gone, so the callback keeps a handle and checks it
    // instead of capturing this.
    eng::Handle<PressController> self(this);
    o.onComplete = [self] {
      if (PressController* p = self.Get()) p->_buttonMessage = false;
    };
    eng::TweenService().MoveTo(head, _initPositionOfPress, o);
  } else {
    _buttonMessage = false;
  }
  // The same options serve the arm next; without this reset the arm's tween would carry the head's
  // completion callback too.
  o.onComplete = nullptr;
  if (eng::SceneObject* arm = mountObject.Get()) {
    o.name = "scaleUpTween";
    eng::TweenService().ScaleTo(arm, _initScaleOfMount, o);
  }
  // With a head present, the flag of a button stroke is still set here, as it clears when the
  // upward tween ends, so that stroke schedules no further drop. In a cycle the delay counts from
  // the start of the return: by default the head is up after 1 s and waits 0.5 s more.
  if (!_buttonMessage) ScheduleDrop();
  if (eng::SoundSource* moving = pressMovingAudioSource.Get()) {
    moving->Stop();
    PlayOn(moving, pressUpSound);
  }
}

void PressController::ButtonPressedMessage() {
  // A press may be fired before its Start, and _Drop needs the recorded end poses.
  SetUp();
  LevelController* level = LevelController::levelController.Get();
  // Further presses are ignored until the head is back at rest.
  if (!level || _buttonMessage) return;
  // Tweens and timers of a running stroke go first; a leftover _Back would otherwise pull the head
  // up in the middle of the new one.
  if (eng::SceneObject* head = pressObject.Get()) eng::TweenService().Stop(head);
  if (eng::SceneObject* arm = mountObject.Get()) eng::TweenService().Stop(arm);
  CancelInvoke(kDropCall);
  CancelInvoke(kImpactCall);
  CancelInvoke(kBackCall);
  level->ReportActionCP(&gameObject());
  _buttonMessage = true;
  _Drop();
}

void PressKillTrigger::OnTriggerEnter(eng::Collider& other) {
  eng::SceneObject& o = other.gameObject();
  if (o.CompareTag("Monster")) {
    if (auto* monster = o.GetComponent<MonstrController>()) {
      monster->delayBeforeSharpKill = 0;
      monster->KillWithSharp();
    }
  } else if (o.CompareTag("MonstersBox")) {
    // Called by name, so the trigger need not know which component of the box answers.
    o.SendMessage("KillWithSharp");
  } else if (o.CompareTag("CannonBall")) {
    if (auto* bomb = o.GetComponent<CannonBallController>()) bomb->Explode(&gameObject());
  } else if (o.CompareTag("Glass")) {
    if (auto* glass = o.GetComponent<BaseActor>()) glass->Explode(&gameObject());
  }
}

}  // namespace game
