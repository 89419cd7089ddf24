/*
 * Passes any collider tagged "Glass" that enters the trigger to SharpHitGlass, as long as
 * instantBreak is on.
 */
#include "game/level/heavy_body.h"

#include "engine/physics/collider.h"
#include "engine/scene/reflection.h"
#include "game/level/damaging_and_killing_object.h"

namespace game {

TC_REGISTER_COMPONENT_BASE(HeavyBody, StaticMovieClip) { t.Field("instantBreak", &HeavyBody::instantBreak); }

void HeavyBody::OnTriggerEnter(eng::Collider& other) {
  if (instantBreak && other.gameObject().CompareTag("Glass")) SharpHitGlass(other, gameObject());
}

}  // namespace game
