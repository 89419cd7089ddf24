#pragma once
// A level's bodies that no actor looks after. Actors force their body type (dynamic, or
// kinematic with storedIsKinematicOption) when they initialise; a body with no actor on its
// object keeps whatever the scene gave it, which is usually a designer's slip (a prop that was
// meant to be a brick, a pivot that was meant to hold still).
#include <string>
#include <vector>

namespace eng {
class World;
}

namespace tools::level {

// One warning per object of the world, inactive ones too, with a rigid body and no actor.
void WarnBodiesWithoutActor(eng::World& world, std::vector<std::string>& warnings);

}  // namespace tools::level
