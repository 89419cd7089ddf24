#pragma once
// A trigger on a saw's path that makes the saw whine as it passes, louder the faster it goes.
// The first pass is skipped: it is the saw settling into place when the level starts.
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace eng {
class Collider;
class RigidBody;
class SoundSource;
class SpriteRenderer;
}  // namespace eng

namespace game {

class SawSoundTrigger : public eng::Component {
 public:
  float maxSpeed = 10;
  eng::Handle<eng::Collider> whoNeedToListen;  // the saw's own collider
  bool skipFirstEnter = true;
  eng::Handle<eng::SpriteRenderer> spriteRenderer;  // only for editing; hidden in play
  eng::Handle<eng::SoundSource> sawSoundTriggerAS;
  eng::Handle<eng::RigidBody> whoNeedToListenRigidBody;
  float maxVolume = 1;

  void Start() override;
  void OnTriggerEnter(eng::Collider& other) override;
};

}  // namespace game
