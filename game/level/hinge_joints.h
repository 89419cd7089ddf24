#pragma once
// Markers a designer drops where two objects should be joined: when the level starts each one
// joins the two objects under it and then goes away. A hinge marker makes a pivot (the two turn
// freely about the marker and no longer collide with each other); a static marker welds them.
// The joint is recorded on the second object's actor, so that breaking it frees the first.
#include "engine/scene/component.h"

namespace eng {
class Joint;
class RigidBody;
class SceneObject;
}  // namespace eng

namespace game {

class HingeDynamicJoint : public eng::Component {
 public:
  bool sleepBodies = false;  // both bodies rest until something touches them

  void Start() override;
};

class HingeStaticJoint : public eng::Component {
 public:
  void Start() override;
};

}  // namespace game
