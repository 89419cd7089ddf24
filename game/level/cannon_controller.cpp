/*
 * Turns pointer input or a timer into aimed shots. A cannon under player control reads input in
 * LateUpdate, turns its barrel while the pointer is held and calls ShootToPoint on release; an
 * eliminator cannon calls the same method from a repeating timer with the position of its aim
 * object. ShootToPoint stores the aim and starts the recoil clips, and the bomb is created only
 * when the base clip reaches its release frame and calls ShootCannonBall. The parts are looked up
 * once by _SetUp, which the turning and shooting entry points run themselves in case they come
 * before Start.
 */
#include "game/level/cannon_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/sound_source.h"
#include "engine/base/log.h"
#include "engine/base/rng.h"
#include "engine/input/input.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/reflection.h"
#include "engine/scene/scene_loader.h"
#include "game/animation/movie_clip_base.h"
#include "game/core/constants.h"
#include "game/core/notification_center.h"
#include "game/level/cannon_ball_controller.h"
#include "game/level/last_touch_controller.h"
#include "game/level/level_controller.h"
#include "game/level/drop_sound_controller.h"
#include "platform/profile.h"

namespace game {

TC_REGISTER_COMPONENT(CannonController) {
  t.Field("eliminatorCannon", &CannonController::eliminatorCannon)
      .Field("shotFrequency", &CannonController::shotFrequency)
      .Field("aimObject", &CannonController::aimObject)
      .Field("canControl", &CannonController::canControl)
      .Field("power", &CannonController::power)
      .Field("cannonBallTemplate", &CannonController::cannonBallTemplate)
      .Field("boss_cannonBallTemplate", &CannonController::boss_cannonBallTemplate)
      .Field("cannonBallMass", &CannonController::cannonBallMass)
      .Field("radiusExplosion", &CannonController::radiusExplosion)
      .Field("pushPower", &CannonController::pushPower)
      .Field("koeffForAnimation", &CannonController::koeffForAnimation)
      .Field("frictionBomb", &CannonController::frictionBomb)
      .Field("bouncinessBomb", &CannonController::bouncinessBomb)
      .Field("delayBetweenShoot", &CannonController::delayBetweenShoot)
      .Field("explosionByContact", &CannonController::explosionByContact)
      .Field("shootingSounds", &CannonController::shootingSounds)
      .Field("minSpeedForShoot", &CannonController::minSpeedForShoot)
      .Method("ButtonPressedMessage", &CannonController::ButtonPressedMessage)
      .Method("LevelPassed", &CannonController::LevelPassed)
      .Method("StopAnimationOfCannon", &CannonController::StopAnimationOfCannon);
}

namespace {

eng::SceneObject* Child(eng::Transform& parent, std::string_view path) {
  eng::Transform* t = parent.Find(path);
  return t ? &t->gameObject() : nullptr;
}

// The angle read back from a transform, in [0, 360).
float Normalized360(float degrees) {
  // fmod keeps the sign of its argument, so -30 stays -30 here and the next line makes it 330,
  // while 390 becomes 30.
  float a = std::fmod(degrees, 360.0f);
  return a < 0 ? a + 360.0f : a;
}

}  // namespace

void CannonController::Start() { _SetUp(); }

bool CannonController::_SetUp() {
  if (_setUp) return true;
  // Set before the lookups, so a cannon with missing parts reports them once and does not search
  // again at every touch.
  _setUp = true;

  _baza = Child(transform(), "cannonBaza");
  _dulo = Child(transform(), "dulo");
  if (_baza) _bazaMovieClip = _baza->GetComponent<MovieClipBase>();
  if (_dulo) {
    if (eng::SceneObject* clip = Child(_dulo->transform(), "cannonDulo")) _duloMovieClip = clip->GetComponent<MovieClipBase>();
    _cannonBallPoint = Child(_dulo->transform(), "cannonBallPoint");
  }
  if (!_bazaMovieClip || !_duloMovieClip || !_cannonBallPoint)
    eng::Log::Error("cannon \"", name(),
                    "\" lacks a part of its layout (cannonBaza, dulo/cannonDulo, dulo/cannonBallPoint); it cannot fire");
  if (MovieClipBase* baza = _bazaMovieClip.Get()) baza->InitMovieClipBase(0, false);
  if (MovieClipBase* dulo = _duloMovieClip.Get()) dulo->InitMovieClipBase(0, false);
  _audioSource = GetComponent<eng::SoundSource>();

  // Only the picture is hidden. The object stays, because its position is the eliminator cannon's
  // target.
  if (eng::SceneObject* aim = aimObject.Get())
    if (auto* sprite = aim->GetComponent<eng::SpriteRenderer>()) sprite->SetEnabled(false);

  if (eliminatorCannon) {
    // The barrel faces the target from the start, though the first shot comes a full interval
    // later. shotFrequency is a time between shots, not a rate: 2 means one shot every two
    // seconds. Zero or less starts no timer.
    if (eng::SceneObject* aim = aimObject.Get()) _RotateDulo(aim->transform().position(), true);
    if (shotFrequency > 0)
      InvokeRepeating("_ShootEliminatorCannon", shotFrequency, shotFrequency, [this] { _ShootEliminatorCannon(); });
  }
  return true;
}

eng::Vec3 CannonController::MuzzlePosition() const {
  if (eng::SceneObject* point = _cannonBallPoint.Get()) return point->transform().position();
  return transform().position();
}

// The result serves as a launch velocity, not a force, and grows in proportion to the distance: a
// target twice as far away in the same direction gives twice the speed.
eng::Vec2 CannonController::GetForceFrom(eng::Vec3 from, eng::Vec3 to) const {
  return (to - from).xy() * (power * kPowerFactor);
}

// Keeps the target right of and above the barrel's pivot, which limits the aim to the quarter
// between straight right and straight up. With the pivot at (1, 2), a touch at (0, 5) becomes (1,
// 5).
eng::Vec3 CannonController::ClampTarget(eng::Vec3 pos) const {
  eng::Vec3 pivot = _dulo ? _dulo->transform().position() : transform().position();
  return {std::max(pos.x, pivot.x), std::max(pos.y, pivot.y), pos.z};
}

// A shot is refused only if both components fall short. With a minimum of (2, 2), a velocity of
// (1, 5) passes and (1, 1) does not. The distance is measured from the muzzle, not from the pivot
// used by ClampTarget.
bool CannonController::IsRefusedBySpeedGate(eng::Vec3 target) const {
  eng::Vec2 v = GetForceFrom(MuzzlePosition(), target);
  return v.x < minSpeedForShoot.x && v.y < minSpeedForShoot.y;
}

void CannonController::LateUpdate() { UpdateControl(); }

void CannonController::UpdateControl() {
  // These tests block turning as well as shooting, so the barrel stands still during the pause
  // after a shot.
  if (eliminatorCannon || !canControl || _isPauseBeforeShoot || _levelPassed) return;
  LevelController* level = LevelController::levelController.Get();
  if (!level || level->tutorialLevel) return;
  eng::Camera* camera = eng::Camera::main();
  if (!camera) return;

  auto toWorld = [camera](eng::Vec2 screen) { return eng::Vec3(camera->ScreenToWorld(screen), 0); };
  if (platform::Profile::Get().isMobile) {
    if (eng::Input::touchCount() < 1) return;
    // Only the first touch steers. Holding it turns the barrel frame by frame and lifting it
    // fires, while a cancelled touch does neither.
    eng::Touch touch = eng::Input::GetTouch(0);
    switch (touch.phase) {
      case eng::TouchPhase::Began:
      case eng::TouchPhase::Moved:
      case eng::TouchPhase::Stationary:
        RotateWhenTapped(toWorld(touch.position));
        break;
      case eng::TouchPhase::Ended:
        ShootToPoint(toWorld(touch.position));
        break;
      case eng::TouchPhase::Canceled:
        break;
    }
    return;
  }
  if (eng::Input::GetMouseButton(0)) RotateWhenTapped(toWorld(eng::Input::mousePosition()));
  if (eng::Input::GetMouseButtonUp(0)) ShootToPoint(toWorld(eng::Input::mousePosition()));
}

void CannonController::RotateWhenTapped(eng::Vec3 pos) {
  _SetUp();
  eng::Vec3 target = ClampTarget(pos);
  // The same gate as in ShootToPoint, so the barrel does not follow a finger to a spot it would
  // refuse to fire at.
  if (IsRefusedBySpeedGate(target)) return;
  _RotateDulo(target, false);
}

void CannonController::_RotateDulo(eng::Vec3 pos, bool instant) {
  eng::SceneObject* dulo = _dulo.Get();
  if (!dulo) return;
  eng::Vec2 d = (pos - dulo->transform().position()).xy().Normalized();
  float s = transform().localScale().x >= 0 ? 1.0f : -1.0f;  // a mirrored cannon turns the other way
  // 57.29578 converts radians to degrees. A direction of (0.6, 0.8) gives about 53 degrees; on a
  // mirrored cannon (-0.6, 0.8) gives the same angle, because the cannon's negative scale flips
  // the local rotation.
  float theta = std::atan2(d.y, d.x * s) * 57.29578f;
  // This is the angle aimed at, not the one reached so far, and ShootCannon chooses the recoil by
  // it.
  _duloRotation = theta;
  if (instant) {
    dulo->transform().SetLocalRotation(theta);
    return;
  }
  // The barrel follows the finger at a fixed pace, never passing the target.
  float current = Normalized360(dulo->transform().localRotation());
  // One step is made per call. If the step were 5 degrees, a barrel at 48 heading for 50 would get
  // 53 and be held at 50 by the min; the max does the same on the way down.
  float step = (theta - current >= 0 ? 1.0f : -1.0f) * kTurnStepDegrees;
  float next = step > 0 ? std::min(current + step, theta) : std::max(current + step, theta);
  dulo->transform().SetLocalRotation(next);
}

void CannonController::ShootToPoint(eng::Vec3 pos) {
  LevelController* level = LevelController::levelController.Get();
  if (!level) return;
  _SetUp();
  // The raw point is kept beside the clamped aim, because the last-touch marker belongs where the
  // finger was and not where the cannon aimed.
  _fingerPosition = pos;
  if (eliminatorCannon) {
    _aimPosition = pos;
  } else {
    _aimPosition = ClampTarget(pos);
    _aimPosition.z = 0;
  }
  // Comes before the report, the turn and the recoil, so a refused shot has none of these effects.
  if (IsRefusedBySpeedGate(_aimPosition)) return;

  level->ReportActionCP(&gameObject());
  // Snaps the barrel to the final angle, since gradual turning may still lag behind the finger. It
  // must precede ShootCannon, which reads the stored angle.
  _RotateDulo(_aimPosition, true);
  ShootCannon();
}

void CannonController::ShootCannon() {
  if (MovieClipBase* baza = _bazaMovieClip.Get())
    if (AnimationMovieClipController* clip = baza->GetAnimationOfMovieClip()) {
      const char* sequence = _duloRotation < kSteepShotDegrees ? "otkat" : "deformat";
      // The base clip carries the shot: ShootCannonBall hangs on its frame kBombLeavesOnFrame. The
      // barrel clip below has no callback and is only for show.
      clip->PlayAnimation(sequence, nullptr, true, false, 1, baza->delayBetweenFrames, kBombLeavesOnFrame,
                          ClipCallback(this, &CannonController::ShootCannonBall));
    }
  if (MovieClipBase* barrel = _duloMovieClip.Get())
    if (AnimationMovieClipController* clip = barrel->GetAnimationOfMovieClip())
      clip->PlayAnimation("onlyOneAnimation", nullptr, true, false, 1, barrel->delayBetweenFrames);

  eng::SoundSource* source = _audioSource.Get();
  if (shootingSounds.empty()) {
    eng::Log::Warn("cannon \"", name(), "\" has no shooting sounds");
  } else if (source) {
    // The upper bound is exclusive, so three sounds give an index from 0 to 2. The empty list is
    // handled above because it would leave no index to draw.
    int i = eng::Rng::Global().RangeInt(0, static_cast<int>(shootingSounds.size()), eng::Upper::Exclusive);
    source->clip = shootingSounds[static_cast<size_t>(i)];
    source->Play();
  }
}

void CannonController::ShootCannonBall() {
  LevelController* level = LevelController::levelController.Get();
  if (!level) return;
  // A recoil started before the last monster died releases nothing once the level is passed.
  if (!eliminatorCannon && (_levelPassed || level->IsLevelPassed())) return;

  CannonBallController* bomb = createBomb(level->bossLevel ? boss_cannonBallTemplate : cannonBallTemplate);
  if (!bomb) return;
  eng::Vec3 target = _aimPosition;
  // The aim object is read again at the release frame, so a target that moved during the recoil is
  // still aimed at.
  if (eliminatorCannon)
    if (eng::SceneObject* aim = aimObject.Get()) target = aim->transform().position();

  eng::Vec3 muzzle = MuzzlePosition();
  bomb->gameObject().SetActive(true);
  bomb->transform().SetPosition(muzzle);
  // Needed here because the bomb's own Start returns early once InitBomb has run, and would not
  // start the fall-out check.
  bomb->MakeBombLive();
  // The velocity is set outright, so cannonBallMass has no part in the launch speed. It is worked
  // out from the muzzle as it stands now, after the barrel has turned.
  if (eng::RigidBody* body = bomb->GetBombRigidBody()) body->SetVelocity(GetForceFrom(muzzle, target));

  if (!eliminatorCannon) {
    NotificationCenter::getI().postNotification(Constants::SHOOT_CANNON_NOTIFY, &gameObject());
    // The handlers may have ended the level.
    level = LevelController::levelController.Get();
    if (level && !level->tutorialLevel) {
      // The level keeps one marker: it is made and initialised when a shot finds none, and later
      // shots only move it.
      if (!level->lastTouchController && !level->lastTouchTemplate.path.empty()) {
        if (eng::SceneObject* marker = eng::Instantiate(level->lastTouchTemplate, eng::Vec3(_fingerPosition.xy(), 0))) {
          if (auto* touch = marker->GetComponent<LastTouchController>()) {
            level->lastTouchController = touch;
            touch->Init();
          } else {
            eng::Log::Error("last-touch template \"", level->lastTouchTemplate.path, "\" has no LastTouchController");
            eng::Destroy(marker);
          }
        }
      }
      if (LastTouchController* touch = level->lastTouchController.Get()) touch->ChangePosition(_fingerPosition.xy());
    }
  }

  // The pause counts from the moment the bomb leaves, not from the release of the finger. Only
  // UpdateControl tests it, so the eliminator's timer is not held up.
  _isPauseBeforeShoot = true;
  Invoke("_EndPauseBeforeShoot", delayBetweenShoot, [this] { _EndPauseBeforeShoot(); });
}

// Returns a bomb that is set up but has no velocity yet, or null if the template is missing or
// unsuitable. On null the caller stops before the shot is announced and before the pause begins.
CannonBallController* CannonController::createBomb(const eng::TemplateRef& tmpl) {
  if (tmpl.path.empty()) {
    eng::Log::Error("cannon \"", name(), "\" has no bomb template to fire");
    return nullptr;
  }
  eng::SceneObject* object = eng::Instantiate(tmpl, MuzzlePosition());
  if (!object) return nullptr;  // the loader said why
  auto* bomb = object->GetComponent<CannonBallController>();
  if (!bomb) {
    eng::Log::Error("bomb template \"", tmpl.path, "\" has no CannonBallController");
    eng::Destroy(object);
    return nullptr;
  }
  // The settings have to be in place before InitBomb, which passes radius and power on to the
  // parked explosion and gives the mass to the body.
  bomb->radiusExplosion = radiusExplosion;
  bomb->pushPower = pushPower;
  bomb->koeffForAnimation = koeffForAnimation;
  bomb->cannonBallMass = cannonBallMass;
  bomb->explosionByContact = explosionByContact;
  bomb->friction = frictionBomb;
  bomb->bounciness = bouncinessBomb;
  bomb->sleepWhenStart = false;
  bomb->InitBomb();
  if (eng::RigidBody* body = bomb->GetBombRigidBody()) body->SetUseAutoMass(false);
  // Lets the very first contact light the fuse, without the one-second wait of a placed bomb.
  bomb->CanBeIgnited();
  // A fired bomb is not part of the level settling at its start: its landings are heard at once.
  if (auto* drop = object->GetComponent<DropSoundController>()) drop->preventArrangeSound = false;
  return bomb;
}

void CannonController::_ShootEliminatorCannon() {
  LevelController* level = LevelController::levelController.Get();
  // The timer itself keeps running; its ticks just do nothing once this flag is up.
  if (!level || level->isSunriseStarted) return;
  // Going through ShootToPoint applies the speed gate but not ClampTarget, so an eliminator cannon
  // can also aim left or downward.
  if (eng::SceneObject* aim = aimObject.Get()) ShootToPoint(aim->transform().position());
}

// Stops the two clips only. The eliminator's timer and a pause already running go on.
void CannonController::StopAnimationOfCannon() {
  if (MovieClipBase* baza = _bazaMovieClip.Get())
    if (AnimationMovieClipController* clip = baza->GetAnimationOfMovieClip()) clip->StopAnimation();
  if (MovieClipBase* barrel = _duloMovieClip.Get())
    if (AnimationMovieClipController* clip = barrel->GetAnimationOfMovieClip()) clip->StopAnimation();
}

}  // namespace game
