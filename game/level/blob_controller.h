#pragma once
// A jelly blob the player bursts with a tap: it wobbles and signals while it waits, and its
// burst shoves away everything it can see within its reach (walls shield what is behind them).
// Explosions do not burst it.
#include <vector>

#include "engine/audio/sound_clip.h"
#include "engine/scene/handle.h"
#include "game/animation/movie_clip_base.h"
#include "game/level/vo_anim.h"

namespace eng {
class Collider;
class SoundSource;
}  // namespace eng

namespace game {

class TutorialHandController;

class BlobController : public MovieClipBase {
 public:
  static constexpr const char* kBurstSequence = "burst_start";
  static constexpr int kShoveFrame = 5;
  static constexpr float kRemoveAfterBurst = 5;

  float radiusBlow = 100;
  float powerOfPush = 30;
  float touchArea = 0.7f;
  eng::Handle<TutorialHandController> tutorialHand;
  bool _blobed = false;
  eng::Handle<eng::Collider> _hardCollider;
  eng::SoundClipRef explodeClip;
  eng::Handle<eng::SoundSource> blobAS;
  std::vector<VoAnim> _idleAnimations = {{"stand", 1}, {"stand", 1}, {"stand", 1}, {"signal", 1}};
  int shoved = 0;  // bodies the last shove reached

  void _Break();
  void NoLives() override { _Break(); }
  void Explode(eng::SceneObject*) override {}
  void _Push();
  void _TryIdle();

  void Start() override;
  void Update() override;

 private:
  bool _TapHitsMe() const;
  bool _set = false;
};

}  // namespace game
