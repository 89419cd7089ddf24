#pragma once
// The kill zone of a sharp object: a trigger (usually a child of the object, on the "NoRaycast"
// layer so that it blocks no explosion's sight) that hands every collider entering it to the
// killing behaviour of `objectToMessage`: the trigger variant first, then the plain one.
#include <string>

#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace game {

class DamagingAndKillingObject;
class DamagingAndKillingWithTriggerObject;

class KillingSpikeController : public eng::Component {
 public:
  eng::Handle<eng::SceneObject> objectToMessage;  // the sharp object this zone kills for

  eng::Handle<DamagingAndKillingWithTriggerObject> _damagingObjectObject;
  eng::Handle<DamagingAndKillingObject> _damagingObjectWithoutTrigger;

  // Why the zone cannot kill (no target, or a target without a killing behaviour); empty when
  // it can. Level checks ask it before the level runs.
  std::string Problem() const;

  void Start() override;
  void OnTriggerEnter(eng::Collider& other) override;

 private:
  bool _lookedUp = false;
  void LookUp();
};

}  // namespace game
