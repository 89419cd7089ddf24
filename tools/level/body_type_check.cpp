/*
 * Goes through the world's objects and adds a warning for each one that is not destroyed and has a
 * rigid body but no BaseActor, quoting the body type it has at the time of the call.
 */
#include "tools/level/body_type_check.h"

#include "engine/physics/rigid_body.h"
#include "engine/scene/world.h"
#include "game/animation/base_actor.h"

namespace tools::level {

void WarnBodiesWithoutActor(eng::World& world, std::vector<std::string>& warnings) {
  for (const auto& object : world.objects()) {
    // The destroyed test comes first, so such an object is never asked for its components.
    if (object->IsDestroyed() || !object->GetComponent<eng::RigidBody>()) continue;
    if (object->GetComponent<game::BaseActor>()) continue;
    const char* type = "dynamic";
    switch (object->GetComponent<eng::RigidBody>()->bodyType()) {
      case eng::BodyType::Dynamic: break;
      case eng::BodyType::Kinematic: type = "kinematic"; break;
      case eng::BodyType::Static: type = "static"; break;
    }
    warnings.push_back("\"" + object->name() + "\" has a rigid body but no actor: nothing sets its body type (" + type +
                       " as the scene left it)");
  }
}

}  // namespace tools::level
