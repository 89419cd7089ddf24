#pragma once
// A motor hinge that turns a wheel or a saw: it joins the two bodies under it when the level
// starts, runs (or waits) and is switched on and off by buttons; every switch eases the speed
// toward its new value instead of jumping.
#include "engine/scene/handle.h"
#include "game/animation/movie_clip_base.h"

namespace eng {
class Collider;
class HingeJoint;
}  // namespace eng

namespace game {

class LoopSoundScript;

class MotorJointController : public MovieClipBase {
 public:
  static constexpr float kEaseRate = 10;       // share of the gap closed per second
  static constexpr float kSpeedTolerance = 0.01f;

  float power = 1;  // degrees a second when running
  bool cycled = true;
  eng::Handle<eng::Collider> firstBody;
  eng::Handle<eng::Collider> secondBody;
  float _finalSpeed = 0;
  bool _isChangingSpeed = false;
  bool _isStopped = true;
  eng::Handle<eng::HingeJoint> __jointScript;
  eng::Handle<LoopSoundScript> loopControllerScript;

  MotorJointController() { delayBetweenFrames = 0.03f; }

  void ButtonPressedMessage();
  float motorSpeed() const;

  void Start() override;
  void Update() override;

 private:
  void SetSpeed(float speed);
  void PlayRunning();
  bool _setUp = false;
};

}  // namespace game
