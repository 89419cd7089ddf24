#pragma once
// A marker that merges objects into one body when the level starts (a cart of several pieces):
// the shape of each of `secondBodies` becomes a shape of `mainBody`, placed, turned and scaled
// as the piece is, and the piece becomes a child of the main body without a body of its own.
// The pieces keep their pictures; hits on them are hits on the main body.
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace eng {
class Collider;
}

namespace game {

class HingeStaticJointHard : public eng::Component {
 public:
  eng::Handle<eng::SceneObject> mainBody;
  std::vector<eng::Handle<eng::SceneObject>> secondBodies;

  void Start() override;

  // Problems a level check reports before the marker runs: no main body, empty entries, a
  // piece that is the main body or has no shape.
  std::vector<std::string> Problems() const;
};

// Adds to `main` (an object with a rigid body) a copy of `piece`'s shape as `piece` lies now:
// its own offset and the whole placement of `piece` relative to `main`. A box that ends up
// turned becomes a four-cornered polygon. Null when `piece` has no circle, box or polygon.
eng::Collider* CopyShapeInto(eng::SceneObject& main, const eng::SceneObject& piece);

}  // namespace game
