#pragma once
// A group of brick walls that falls as one: the walls are its direct children, and the first one
// an explosion reaches brings down every other, all flying away from that one explosion with one
// sound between them.
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace game {

class DestroyingBrickWallController;

class BrickWallPoolController : public eng::Component {
 public:
  std::vector<eng::Handle<DestroyingBrickWallController>> _walls;
  bool _exposed = false;    // the group has broken
  bool wasSounded = false;  // a wall has been given the group's sound

  // Called by a wall of the group as it breaks: the first call breaks every other wall.
  void OneWallWasDestroyed(eng::SceneObject* explosion);

  void Start() override;

 private:
  void _CollectWalls();
  bool _collected = false;
};

}  // namespace game
