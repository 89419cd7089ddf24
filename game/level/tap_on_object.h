#pragma once
// Whether this frame's tap (the first touch beginning on a phone, the left button going down on
// a desktop) lands on an object: within `radius` of the tap, one of its colliders or one of its
// body's.
namespace eng {
class SceneObject;
}

namespace game {

bool TapLandsOn(const eng::SceneObject& object, float radius);

}  // namespace game
