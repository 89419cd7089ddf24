#pragma once
// A burning patch: placed by the designer or left by an exploding barrel. It loops its flames and,
// once every `freqOfCheckingWhoIsInFire` seconds, takes `powerOfFire` lives from every actor that
// counts lives and stands in it. Nothing puts a fire out. The level's fire loop starts with the
// first fire of a level.
#include <vector>

#include "engine/base/math.h"
#include "engine/physics/physics_types.h"
#include "engine/scene/handle.h"
#include "game/animation/movie_clip_base.h"

namespace game {

class FireController : public MovieClipBase {
 public:
  // Drawing order of fires; the level resets it at every start, each fire adds kOrderStep and
  // takes the result.
  static inline int order = -30000;
  static constexpr int kLevelStartOrder = -30000;
  static constexpr int kOrderStep = 200;

  int powerOfFire = 10;                   // lives taken per burn step
  float freqOfCheckingWhoIsInFire = 1;    // seconds between burn steps
  float firstTriggerRadius = 1;           // where it looks for actors already standing in it
  eng::Handle<eng::SceneObject> _bottomPoint;  // child "bottomPoint", the flames' foot
  // Actors in the fire; one that walks out has its entry emptied.
  std::vector<eng::Handle<BaseActor>> __collidersInFire;
  eng::LayerMask _staticMask;  // the level's ground and walls
  bool _inited = false;

  // Sets the clip up with the next fire order (in a running level only).
  void InitFire();
  // Lights it: the level's fire sound, the burn step, the flames, and a first look for actors
  // already standing in it.
  void StartFire();
  // Puts the fire at pos, its foot on the ground below and out of walls on either side.
  void AjustFireWithCoords(eng::Vec3 pos);
  // One burn step.
  void _CheckFire();

  // A placed fire lights itself at its first frame.
  void Start() override;
  void OnTriggerEnter(eng::Collider& other) override;
  void OnTriggerExit(eng::Collider& other) override;

  static constexpr float kGroundProbeRadius = 0.11f;
  static constexpr float kWallProbeDivisor = 2.8f;

 private:
  void _FindPlacementHelpers();
};

}  // namespace game
