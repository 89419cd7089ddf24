#pragma once
// A bomb bonus of the eliminator levels: it floats and waits for a monster to touch it. The first
// touch collects it once (the level counts its bombs, it plays its pick-up and a "+N" label rises
// from it); a bonus set to disappear fades away by itself if nobody comes in time, and leaves in
// a small cloud.
#include <string>

#include "engine/audio/sound_clip.h"
#include "engine/scene/handle.h"
#include "game/animation/movie_clip_base.h"

namespace eng {
class CircleCollider;
class SoundSource;
class SpriteRenderer;
}  // namespace eng

namespace game {

class BombsLabelAfterBonusCollectScript;
class CollectedBombDisappearingEffect;

class BonusController : public MovieClipBase {
 public:
  static constexpr int kLabelFrame = 24;        // the pick-up frame the label rises from
  static constexpr float kDestroyAfterLabel = 12;
  static constexpr float kFadeStep = 0.05f;

  // ---- Set in the scene -----------------------------------------------------------------------
  bool disappearing = false;
  int bombsToAdd = 1;  // times the level's bomb factor from the start on
  float triggerRadius = 0.45f;
  float delayBeforeStartDisappearing = 5;
  float speedOfDisappearing = 0.05f;  // opacity lost a fade step
  eng::Handle<CollectedBombDisappearingEffect> bombDisappearingEffect;
  eng::Handle<BombsLabelAfterBonusCollectScript> bombsCanvas;
  std::string loopAnimationName = "loop";
  std::string getAnimationName = "get";
  eng::Handle<eng::SoundSource> bonusAS;
  eng::SoundClipRef disappearClip;

  // ---- Runtime --------------------------------------------------------------------------------
  eng::Handle<eng::CircleCollider> bonusTrigger;
  bool isExposed = false;  // collected or faded away

  void Start() override;
  void OnTriggerEnter(eng::Collider& other) override;

  void GetBonus();
  void _StartDisappearing();
  bool fading() const { return _fading; }

 private:
  void SetUp();
  void _DisappearStep();
  void _Disappeared();
  void _ShowLabel();
  bool _set = false;
  bool _fading = false;
};

}  // namespace game
