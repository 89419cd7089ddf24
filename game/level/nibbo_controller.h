#pragma once
// A stake that shoots up out of the ground when a button fires it, stays up a while and sinks
// back; its trigger (NibboTriggerController) impales whatever enters it, moving or not, and the
// stake shows blood once it has killed a monster.
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/time/routine.h"

namespace eng {
class Collider;
class SoundSource;
class SpriteRenderer;
}  // namespace eng

namespace game {

class NibboController : public eng::Component {
 public:
  // One step a rendered frame.
  static constexpr float kRiseStep = 0.3f;
  static constexpr float kLowerStep = 0.022f;

  eng::Handle<eng::SceneObject> nibbo;
  eng::Handle<eng::SpriteRenderer> srNibbo;
  float minY = -0.5f;
  float maxY = 0.35f;
  bool ignoreMonsterDeadDelay = true;
  float delayBeforeDown = 3;
  eng::Handle<eng::SoundSource> audioSourceNibboUp;
  eng::Handle<eng::SoundSource> audioSourceNibboDown;

  void ButtonPressedMessage();
  void Kill(eng::Collider* collider);
  void _DownAfterPause();
  float height() const;

  void Awake() override;

 private:
  void SetHeight(float y);
  void StopMoving();
  eng::Routine Rise();
  eng::Routine Lower();
  eng::RoutineHandle _moving{};
};

class NibboTriggerController : public eng::Component {
 public:
  eng::Handle<eng::SceneObject> forMessage;
  void OnTriggerEnter(eng::Collider& other) override;
};

}  // namespace game
