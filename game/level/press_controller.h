#pragma once
// A press: its head slams down and its arm stretches after it, on a cycle or when a button fires
// it. The head's trigger (PressKillTrigger) kills what it lands on; at the impact the scenery
// shakes, the punch sounds and the dust puffs rise.
#include <vector>

#include "engine/audio/sound_clip.h"
#include "engine/base/math.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace eng {
class Collider;
class SoundSource;
}  // namespace eng

namespace game {

class PressDustController;

class PressController : public eng::Component {
 public:
  bool cycled = true;
  eng::Handle<eng::SceneObject> mountObject;  // the arm
  eng::Handle<eng::SceneObject> pressObject;  // the head
  float distance = 100;
  float timeDown = 0.5f;
  float pauseWhenDown = 1;
  float timeUp = 1;
  float delayBeforeSoundPunch = 0.4f;
  float delayBeforeDrop = 1.5f;
  bool shakeBackground = true;
  bool shakeSky = true;
  eng::Handle<eng::SoundSource> pressMovingAudioSource;
  eng::Handle<eng::SoundSource> pressPunchAudioSource;
  eng::SoundClipRef pressDownSound;
  eng::SoundClipRef pressUpSound;
  eng::SoundClipRef pressPunchSound;
  std::vector<eng::Handle<PressDustController>> dustArray;

  eng::Vec3 _initPositionOfPress, _endPositionOfPress;
  eng::Vec3 _initScaleOfMount, _endScaleOfMount;
  bool _buttonMessage = false;
  bool _canWork = true;

  void ButtonPressedMessage();
  void _Drop();
  void _CompleteDown();
  void _Back();
  void _CanWorkHandler(eng::SceneObject* sender);

  void Start() override;
  void OnDestroy() override;

 private:
  bool _set = false;
  bool _listening = false;
  void SetUp();
  void ScheduleDrop();
};

// The kill zone on a press head.
class PressKillTrigger : public eng::Component {
 public:
  void OnTriggerEnter(eng::Collider& other) override;
};

}  // namespace game
