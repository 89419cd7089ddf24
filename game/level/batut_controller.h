#pragma once
// A trampoline: bouncy once the level has settled (off for its first second), springs and
// boings when something lands on it, and goes dead when the level is won. Trampolines in one
// group (BatutPool) hit together make one sound.
#include <vector>

#include "engine/physics/physics_types.h"
#include "engine/scene/handle.h"
#include "game/animation/movie_clip_base.h"

namespace eng {
class BoxCollider;
class SoundSource;
}  // namespace eng

namespace game {

class BatutPool;

class BatutController : public MovieClipBase {
 public:
  static constexpr float kOffAtStart = 1;
  static constexpr float kMaxSoundDelay = 0.12f;

  eng::Handle<eng::SoundSource> batutSound;
  bool isPartOfPool = false;
  eng::Handle<BatutPool> batutPoolController;
  eng::Handle<eng::BoxCollider> __batutCollider;
  bool _canWork = true;
  eng::PhysicsMaterial matBatud;

  void _CantWorkHandler(eng::SceneObject* sender);
  void SwitchOff();
  void SwitchOn();

  void Start() override;
  void OnDestroy() override;
  void OnCollisionEnter(const eng::Collision& collision) override;

 private:
  bool _listening = false;
};

class BatutPool : public eng::Component {
 public:
  float pausebetweenSounds = 0.1f;
  eng::Handle<eng::SoundSource> batutAS;
  std::vector<eng::Handle<BatutController>> _batuts;
  bool canSound = true;

  void BatutJump();
  void Awake() override;
};

}  // namespace game
