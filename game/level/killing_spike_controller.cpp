/*
 * Passes each collider that enters the trigger to up to two killing behaviours found on one target
 * object. The target is resolved into two handles in Start, or before that by a contact that comes
 * first, and contacts then go through those handles. Problem reads the target afresh and only
 * supplies text for the log or a caller; it does not hold back contacts.
 */
#include "game/level/killing_spike_controller.h"

#include "engine/base/log.h"
#include "engine/physics/collider.h"
#include "engine/scene/reflection.h"
#include "game/level/damaging_and_killing_object.h"

namespace game {

TC_REGISTER_COMPONENT(KillingSpikeController) {
  t.Field("objectToMessage", &KillingSpikeController::objectToMessage);
}

std::string KillingSpikeController::Problem() const {
  eng::SceneObject* target = objectToMessage.Get();
  if (!target) return "kill zone \"" + name() + "\" has no objectToMessage: it kills nothing";
  if (!target->GetComponent<DamagingAndKillingWithTriggerObject>() && !target->GetComponent<DamagingAndKillingObject>())
    return "kill zone \"" + name() + "\": its objectToMessage \"" + target->name() +
           "\" has no DamagingAndKillingObject or DamagingAndKillingWithTriggerObject: it kills nothing";
  return {};
}

// The flag is set even when there is no target, so a zone without one does not search again at
// each contact.
void KillingSpikeController::LookUp() {
  _lookedUp = true;
  eng::SceneObject* target = objectToMessage.Get();
  if (!target) return;
  _damagingObjectObject = eng::Handle<DamagingAndKillingWithTriggerObject>(target->GetComponent<DamagingAndKillingWithTriggerObject>());
  _damagingObjectWithoutTrigger = eng::Handle<DamagingAndKillingObject>(target->GetComponent<DamagingAndKillingObject>());
}

void KillingSpikeController::Start() {
  LookUp();
  if (std::string problem = Problem(); !problem.empty()) eng::Log::Error(problem);
}

void KillingSpikeController::OnTriggerEnter(eng::Collider& other) {
  // A contact can come in the step before this zone's first frame.
  if (!_lookedUp) LookUp();
  // `other` is a plain reference and cannot tell that its collider was destroyed; the handle can.
  eng::Handle<eng::Collider> entering(&other);
  if (auto* withTrigger = _damagingObjectObject.Get()) withTrigger->Killing(&other);
  // The first rule set may have destroyed what entered.
  if (!entering) return;
  if (auto* plain = _damagingObjectWithoutTrigger.Get()) plain->Killing(&other);
}

}  // namespace game
