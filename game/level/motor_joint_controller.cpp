/*
 * Joins two bodies with a motor hinge and afterwards changes only the hinge's motor speed. Start
 * finds the bodies, builds the joint and keeps its handle. ButtonPressedMessage sets a target
 * speed, and Update eases toward it frame by frame. If Start built no joint, the handle stays
 * empty and both of them do nothing.
 */
#include "game/level/motor_joint_controller.h"

#include <cmath>
#include <vector>

#include "engine/base/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/joint.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene/reflection.h"
#include "engine/time/time.h"
#include "game/level/joint_marker_support.h"
#include "game/level/loop_sound_script.h"

namespace game {

TC_REGISTER_COMPONENT_BASE(MotorJointController, MovieClipBase) {
  using T = MotorJointController;
  t.Field("power", &T::power)
      .Field("cycled", &T::cycled)
      .Field("firstBody", &T::firstBody)
      .Field("secondBody", &T::secondBody)
      .Field("loopControllerScript", &T::loopControllerScript)
      .Method("ButtonPressedMessage", &T::ButtonPressedMessage);
}

namespace {
constexpr const char* kRunSequence = "onlyOneAnimation";
}

float MotorJointController::motorSpeed() const {
  eng::HingeJoint* joint = __jointScript.Get();
  return joint ? joint->motor.motorSpeed : 0;
}

void MotorJointController::SetSpeed(float speed) {
  eng::HingeJoint* joint = __jointScript.Get();
  if (!joint) return;
  // The motor is copied, changed and handed back whole, so its other settings keep their values.
  eng::JointMotor m = joint->motor;
  m.motorSpeed = speed;
  joint->SetMotor(m);
}

void MotorJointController::PlayRunning() {
  if (AnimationMovieClipController* clip = GetAnimationOfMovieClip(); clip && baseReady())
    clip->PlayAnimation(kRunSequence, nullptr, false, true, 1, delayBetweenFrames);
  if (LoopSoundScript* loop = loopControllerScript.Get()) loop->StartLoop();
}

void MotorJointController::Start() {
  // A second run would add another hinge between the same bodies.
  if (_setUp) return;
  _setUp = true;
  if (!_isBaseInited) InitMovieClipBase(0, false);
  if (!loopControllerScript) loopControllerScript = eng::Handle<LoopSoundScript>(GetComponent<LoopSoundScript>());

  const eng::Vec2 at = transform().position().xy();
  std::vector<eng::Collider*> found = CollidersUnderMarker(at, true);
  const bool given = firstBody && secondBody;
  if (found.size() != 2 && !given) {
    eng::Log::Warn("motor \"", name(), "\" finds ", found.size(),
                   " colliders under it and has no bodies assigned: it builds no joint");
    return;
  }
  // Past the check above, either both bodies are assigned or exactly two colliders were found, so
  // the indexes stay in range. An assigned body wins over a found one, and a missing one is filled
  // from its own place in the list.
  eng::Collider* first = firstBody ? firstBody.Get() : found[0];
  eng::Collider* second = secondBody ? secondBody.Get() : found[found.size() > 1 ? 1 : 0];
  // Objects are compared and not colliders, because two colliders can belong to one body, and a
  // body cannot be hinged to itself.
  if (!first || !second || &JoinedObject(*first) == &JoinedObject(*second)) {
    eng::Log::Warn("motor \"", name(), "\" has no two separate bodies to join: it builds no joint");
    return;
  }
  // This must be asked before EnsureRigidBody runs, as that call may give the object a body.
  const bool secondHadBody = second->attachedRigidbody() != nullptr;
  eng::SceneObject* firstObject = &JoinedObject(*first);
  eng::SceneObject* secondObject = &JoinedObject(*second);
  eng::RigidBody* firstRb = EnsureRigidBody(*firstObject, name());
  eng::RigidBody* secondRb = firstRb ? EnsureRigidBody(*secondObject, name()) : nullptr;
  if (!secondRb) return;
  // A body found without one of its own becomes the fixed side: the joint goes on the other.
  if (!secondHadBody && !firstBody && !secondBody) {
    std::swap(firstObject, secondObject);
    std::swap(firstRb, secondRb);
  }
  auto* joint = firstObject->AddComponent<eng::HingeJoint>();
  joint->enableCollision = false;
  joint->autoConfigureConnectedAnchor = false;
  joint->connectedBody = eng::Handle<eng::RigidBody>(secondRb);
  // Both anchors are the marker's own position, written in each object's local space, so the hinge
  // starts without an offset. Automatic anchors are switched off above so that these values stand.
  joint->anchor = firstObject->transform().InverseTransformPoint(at);
  joint->connectedAnchor = secondObject->transform().InverseTransformPoint(at);
  __jointScript = eng::Handle<eng::HingeJoint>(joint);
  if (cycled) {
    // At the start the speed is set directly; only button presses are eased.
    SetSpeed(power);
    _isStopped = false;
    PlayRunning();
  } else {
    SetSpeed(0);
    _isStopped = true;
  }
  transform().SetParent(&secondObject->transform(), true);
}

void MotorJointController::ButtonPressedMessage() {
  // A motor that built no joint has nothing to switch.
  if (!__jointScript) return;
  _isChangingSpeed = true;
  // A press in the middle of a change only turns the target round, and the easing goes on from the
  // present speed.
  _isStopped = !_isStopped;
  if (!_isStopped) {
    _finalSpeed = power;
    PlayRunning();
  } else {
    _finalSpeed = 0;
    if (AnimationMovieClipController* clip = GetAnimationOfMovieClip()) clip->StopAnimation();
    if (LoopSoundScript* loop = loopControllerScript.Get()) loop->StopLoop();
  }
}

void MotorJointController::Update() {
  if (!_isChangingSpeed || !__jointScript) return;
  const float current = motorSpeed();
  // At 60 frames a second t is about 0.167, so a change from 0 to 100 goes to 16.7 and then to
  // 30.6. A frame of 0.1 seconds or longer gives t = 1 and lands on the target without passing it.
  const float t = std::min(1.0f, kEaseRate * eng::Time::deltaTime());
  float speed = current + (_finalSpeed - current) * t;
  // Measured on the gap, so that a reversed motor (power below zero) ends its change too.
  if (std::fabs(_finalSpeed - speed) < kSpeedTolerance) {
    // Each ordinary frame closes just a share of the gap, so the last bit is set exactly and the
    // easing ends.
    speed = _finalSpeed;
    _isChangingSpeed = false;
  }
  SetSpeed(speed);
}

}  // namespace game
