#pragma once
// An oil barrel: blown up, or burnt until its lives run out, it explodes, leaves a fire where
// it stood and scatters its staves. The explosion, the fire and the staves are made while the
// level starts and wait hidden, so the blast costs no frame; they live on their own, so the
// fire burns on after the barrel is gone.
#include <vector>

#include "engine/base/math.h"
#include "engine/scene/field_codec.h"
#include "engine/scene/handle.h"
#include "engine/time/routine.h"
#include "game/animation/static_movie_clip.h"

namespace game {

class ExplosionController;
class FireController;
class PieceController;

class BarrelController : public StaticMovieClip {
 public:
  static constexpr int kMinStaves = 6;
  static constexpr float kRemoveAfterExplosion = 5;
  static inline const eng::Vec3 kExplosionParking{0, 50, 0};
  static inline const eng::Vec3 kFireParking{80, 50, 0};

  float radiusExplosion = 1.5f;
  float pushPower = 200;
  int powerOfFire = 10;
  float freqOfCheckingWhoIsInFire = 1;
  float firstTriggerRadius = 1;
  eng::TemplateRef fireTemplate;
  eng::TemplateRef explosionTemplate;
  std::vector<eng::TemplateRef> pieces;

  struct Stave {
    eng::Handle<PieceController> piece;
    eng::Vec2 impulse;
    float angularImpulse = 0;
    eng::Vec3 offset;
  };
  std::vector<Stave> piecesReady;
  int stavesWanted = 0;
  bool inited = false;
  eng::Handle<ExplosionController> __explosionController;
  eng::Handle<FireController> __fireController;

  void Init();
  void Explode(eng::SceneObject* __explosionObj) override;
  void NoLives() override { Explode(nullptr); }

  void Start() override;

 private:
  void _PrepareStave(int index);
  eng::Routine _PrepareStaves();
  eng::Routine _SpreadStaves(eng::Vec3 at);
};

}  // namespace game
