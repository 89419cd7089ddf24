#pragma once
// The bomb: fired by a cannon or placed in a level. Its first solid contact lights the fuse (a
// trigger never does); the fuse is the clip's "start" sequence, and when it ends the bomb goes off
// through an explosion object of its own, made in advance and parked out of sight. A contact
// with the boss, or any contact with `explosionByContact`, skips the fuse, as does anything that
// explodes the bomb directly (another explosion, a killing object). A bomb that falls out of the
// level unlit is removed without exploding.
#include "engine/scene/field_codec.h"
#include "engine/scene/handle.h"
#include "game/animation/movie_clip_base.h"

namespace eng {
class RigidBody;
class SoundSource;
}  // namespace eng

namespace game {

class ExplosionController;

class CannonBallController : public MovieClipBase {
 public:
  // Drawing order of the next bomb's clip; the level resets it at every start, each bomb takes
  // it and adds kOrderStep.
  static inline int order = -30000;
  static constexpr int kLevelStartOrder = -30000;
  static constexpr int kOrderStep = 50;

  float radiusExplosion = 1.5f;
  float pushPower = 200;
  float koeffForAnimation = 1;  // factor on the fuse clip's frame delay
  bool sleepWhenStart = true;   // a placed bomb's body starts asleep
  float cannonBallMass = 1;
  eng::TemplateRef explosionTemplate;
  eng::Handle<eng::SoundSource> bombAS;  // the fuse
  bool explosionByContact = false;

  bool _isIgnited = false;
  bool _isInited = false;
  bool _canBeIgnited = false;
  eng::Handle<ExplosionController> _explosionController;

  // One-time set-up: the clip (with the next bomb order), the body's mass and the parked
  // explosion. The cannon calls it on every bomb it fires, before the bomb's first frame.
  void InitBomb();
  // Starts the fall-out check.
  void MakeBombLive();
  void CanBeIgnited() { _canBeIgnited = true; }
  bool IsIgnited() const { return _isIgnited; }
  eng::RigidBody* GetBombRigidBody() const;
  // Lights the fuse (only in a running level that is not won yet).
  void Ignite();
  // The end of the fuse (or an instant contact): goes off, in a running level.
  void ExplodeBomb();

  // Goes off now; a second call does nothing.
  void Explode(eng::SceneObject* object) override;
  void NoLives() override { Explode(nullptr); }

  // A placed bomb sets itself up at its first frame and ignores contacts for a second.
  void Start() override;
  void OnCollisionEnter(const eng::Collision& collision) override;
  void OnDestroy() override;

  static constexpr float kFallOutHeight = -10;
  static constexpr float kPlacedIgniteDelay = 1;
  static inline const eng::Vec3 kParkingPlace{50, 50, 0};

 private:
  void _CheckFallOut();
};

}  // namespace game
