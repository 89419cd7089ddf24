#pragma once
// Sharp objects whose kill zone kills. Both kill monsters and monster boxes and break glass
// that is not protected from sharp hits; the trigger variant also sets bombs off at once and,
// as a falling weight, shakes the background, thuds and raises dust when it lands hard. The
// kill zone is a separate trigger (a KillingSpikeController) that hands them what enters it.
#include <vector>

#include "engine/scene/handle.h"
#include "game/level/damaging_object.h"

namespace eng {
class Collider;
class SoundSource;
}  // namespace eng

namespace game {

class PressDustController;

class DamagingAndKillingObject : public DamagingObject {
 public:
  bool isNotDamaging = false;  // the picture is not put on its blood stage at start
  bool canBreakGlass = true;

  // What the kill zone does to a collider that entered it.
  void Killing(eng::Collider* collider);

  void Start() override;
};

class DamagingAndKillingWithTriggerObject : public DamagingObject {
 public:
  bool isNotDamaging = false;
  bool canExplodeBombs = true;          // bombs in the kill zone go off at once
  bool ignoreMonsterDeadDelay = false;  // monsters it kills skip their sharp-kill delay
  bool movieClip = true;                // off for a plain sprite: there is no clip to set up
  float minForceToShakeBackground = 5;  // a landing harder than this (relative speed) is hard
  bool shakeBackground = false;
  bool shakeSky = false;
  std::vector<eng::Handle<PressDustController>> dustArray;
  eng::Handle<eng::SoundSource> audioSourceO;  // the landing thud

  void Killing(eng::Collider* collider);

  void Start() override;
  void OnCollisionEnter(const eng::Collision& collision) override;
};

// The sharp-hit rule both share for glass: a block protected from sharp hits ignores it, one
// that skips its first sharp hit uses the protection up, any other shatters at once.
void SharpHitGlass(eng::Collider& glass, eng::SceneObject& by);

}  // namespace game
