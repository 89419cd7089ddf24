/*
 * Hides its own sprite and passes each monster's entry on to Scare.
 */
#include "game/level/scream_trigger_controller.h"

#include "engine/base/log.h"
#include "engine/physics/collider.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/reflection.h"
#include "game/level/monstr_controller.h"

namespace game {

TC_REGISTER_COMPONENT(ScreamTriggerController) {}

void ScreamTriggerController::Start() {
  if (auto* picture = GetComponent<eng::SpriteRenderer>()) picture->SetEnabled(false);
}

void ScreamTriggerController::OnTriggerEnter(eng::Collider& other) {
  // The search goes up the parents, so a collider on a body part finds its monster; several such
  // colliders entering mean several calls.
  MonstrController* monster = other.gameObject().GetComponentInParent<MonstrController>();
  if (!monster) return;
  eng::Log::Info("Monstr entered in trigger");
  monster->Scare();
}

}  // namespace game
