/*
 * Sends a flying thing back and forth across the view with random pauses, until a notification
 * makes it fade out. Start fixes the two ends of the path and schedules _Fly; each flight is a
 * tween whose completion calls _EndFly, which schedules the next _Fly. The flag _inTheFirstPoint
 * flips on each flight and so picks the direction. Update handles what happens along the way: the
 * single cry per flight and, once _DisappearFlying has run, the fade and the removal.
 */
#include "game/level/flying_thing_controller.h"

#include <algorithm>

#include "engine/base/log.h"
#include "engine/base/rng.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/engine.h"
#include "engine/scene/reflection.h"
#include "engine/time/tween.h"
#include "game/core/constants.h"
#include "game/core/game_manager.h"
#include "game/core/notification_center.h"
#include "game/level/level_controller.h"

namespace game {

TC_REGISTER_COMPONENT_BASE(FlyingThingController, MovieClipBase) {
  t.Field("delay", &FlyingThingController::delay)
      .Field("speed", &FlyingThingController::speed)
      .Field("endPoint", &FlyingThingController::endPoint)
      .Field("minYInterval", &FlyingThingController::minYInterval)
      .Field("maxYInterval", &FlyingThingController::maxYInterval)
      .Field("flyBehindbackground", &FlyingThingController::flyBehindbackground)
      .Field("flyingThingAS", &FlyingThingController::flyingThingAS);
}

void FlyingThingController::Start() {
  InitMovieClipBase(order, true);
  // The step comes after the use, so the first thing gets 10000 and the next 10100.
  order += kOrderStep;
  NotificationCenter::getI().addCallback(Constants::GOAWAY_FLY_NOTIFY,
                                         Callback::Of(this, &FlyingThingController::_DisappearFlying));
  _listening = true;

  if (speed <= 0) {
    eng::Log::Warn("flying thing ", gameObject().name(), ": speed ", speed, " would never arrive; it flies at 1");
    speed = 1;
  }
  // Its path runs from just past one side of the view to just past the other, in front of the scenery.
  eng::Vec3 p = transform().position();
  // A thing placed at x -10 starts at -13 and its far end is at 13. One placed at exactly 0 counts
  // as being on the right.
  p.x += p.x < 0 ? -kSideOffset : kSideOffset;
  p.z = 1;
  transform().SetPosition(p);
  _initPoint = p;
  _endPoint = {-p.x, p.y, 1};
  // The marker's own position is never read: the far end comes from mirroring the start, and the
  // marker is moved there and then removed.
  if (eng::SceneObject* marker = endPoint.Get()) {
    marker->transform().SetPosition(_endPoint);
    eng::Destroy(marker);
    endPoint.Reset();
  }

  // With a delay of 80 the first wait is between about 27 and 80 seconds; later ones, set in
  // _EndFly, are between 40 and 80.
  float wait = eng::Rng::Global().Range(delay / 3, delay);
  Invoke("_Fly", wait, [this] { _Fly(); });

  if (AnimationMovieClipController* clip = GetAnimationOfMovieClip()) {
    for (auto& part : clip->animationChildDataArray) {
      eng::SpriteRenderer* sprite = part.spriteRenderer.Get();
      if (sprite && flyBehindbackground) sprite->sortingLayer = "Moon";
    }
  }
  // _Fly mirrors before every flight, so this extra flip makes the first flight use the scale set
  // in the scene and the second its mirror image.
  _Mirror();
}

void FlyingThingController::OnDestroy() {
  // The callback is removed only if Start got as far as adding it.
  if (_listening)
    NotificationCenter::getI().removeCallback(Constants::GOAWAY_FLY_NOTIFY,
                                              Callback::Of(this, &FlyingThingController::_DisappearFlying));
}

void FlyingThingController::_Mirror() {
  eng::Vec3 s = transform().localScale();
  transform().SetLocalScale({-s.x, s.y, s.z});
}

void FlyingThingController::_Fly() {
  LevelController* level = LevelController::levelController.Get();
  // Returning here also ends the cycle, since only a finished flight schedules another.
  if (!level || level->IsLevelPassed()) return;
  if (AnimationMovieClipController* clip = GetAnimationOfMovieClip())
    clip->PlayAnimation(kSequence, nullptr, true, true, 1, delayBetweenFrames);

  // Both ends get the same lift, so the flight stays level; it is added to the fixed ends, so
  // lifts do not pile up over flights.
  float lift = eng::Rng::Global().Range(minYInterval, maxYInterval);
  _initPointTemp = _initPoint + eng::Vec3{0, lift, 0};
  _endPointTemp = _endPoint + eng::Vec3{0, lift, 0};
  eng::Vec3 from = _inTheFirstPoint ? _initPointTemp : _endPointTemp;
  _toWhereFly = _inTheFirstPoint ? _endPointTemp : _initPointTemp;
  transform().SetPosition(from);
  _Mirror();

  eng::TweenOptions flight;
  flight.name = kTween;
  flight.speed = speed;
  flight.ease = eng::Ease::Linear;
  // The tween holds a handle rather than a bare pointer, so a completion after this component is
  // gone does nothing.
  flight.onComplete = [self = eng::Handle<FlyingThingController>(this)] {
    if (FlyingThingController* f = self.Get()) f->_EndFly();
  };
  eng::Engine::Get().tweens().MoveTo(&gameObject(), _toWhereFly, flight);

  _inTheFirstPoint = !_inTheFirstPoint;
  _totalWay = eng::Vec3::Distance(from, _toWhereFly);
  // This is the distance still to go when it cries: on a way of 26 a value of 10 means the cry
  // comes after 16 units.
  _whenToScream = eng::Rng::Global().Range(0.0f, _totalWay);
  _isFlying = true;
  _wasScreamed = false;
}

void FlyingThingController::_EndFly() {
  float wait = eng::Rng::Global().Range(delay / 2, delay);
  Invoke("_Fly", wait, [this] { _Fly(); });
  if (AnimationMovieClipController* clip = GetAnimationOfMovieClip()) clip->StopAnimation();
  _isFlying = false;
}

void FlyingThingController::_DisappearFlying(eng::SceneObject*) {
  // A repeated notification must not start the fade over.
  if (_disappearing) return;
  _disappearing = true;
  AnimationMovieClipController* clip = GetAnimationOfMovieClip();
  if (clip) clip->UseAlphaChangingInAnimation(false);
  if (clip && !clip->animationChildDataArray.empty()) _firstAnimationChild = clip->animationChildDataArray.front().spriteRenderer;
  // The first part's alpha tells Update when the fade is done, so without that sprite there is
  // nothing to wait for.
  if (!_firstAnimationChild) {
    eng::Log::Warn("flying thing ", gameObject().name(), ": no first part to fade; it goes at once");
    eng::Destroy(&gameObject());
  }
}

void FlyingThingController::Update() {
  if (_isFlying && !_wasScreamed &&
      eng::Vec3::Distance(transform().position(), _toWhereFly) < _whenToScream) {
    _wasScreamed = true;
    GameManager::Instance().PlaySound(flyingThingAS.Get());
  }
  if (!_disappearing) return;
  eng::SpriteRenderer* first = _firstAnimationChild.Get();
  if (!first || first->color.a <= 0) {
    eng::Destroy(&gameObject());
    return;
  }
  // The step is per frame, not per second: from full alpha the fade takes about ten frames, and
  // the object goes on the Update after the first part reaches zero.
  if (AnimationMovieClipController* clip = GetAnimationOfMovieClip())
    for (auto& part : clip->animationChildDataArray)
      if (eng::SpriteRenderer* sprite = part.spriteRenderer.Get()) sprite->color.a -= kFadePerFrame;
}

}  // namespace game
