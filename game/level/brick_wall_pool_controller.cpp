#include "game/level/brick_wall_pool_controller.h"

#include "engine/scene/reflection.h"
#include "game/level/destroying_brick_wall_controller.h"

namespace game {

TC_REGISTER_COMPONENT(BrickWallPoolController) {}

void BrickWallPoolController::Start() { _CollectWalls(); }

void BrickWallPoolController::_CollectWalls() {
  if (_collected) return;
  _collected = true;
  for (eng::Transform* child : transform().children()) {
    auto* wall = child->gameObject().GetComponent<DestroyingBrickWallController>();
    if (!wall) continue;
    _walls.emplace_back(wall);
    // The group falls with one sound: the first wall's.
    wall->canSound = !wasSounded;
    wasSounded = true;
  }
}

void BrickWallPoolController::OneWallWasDestroyed(eng::SceneObject* explosion) {
  _CollectWalls();  // a wall broke before the group's first frame
  if (_exposed) return;
  _exposed = true;
  for (const auto& handle : _walls)
    if (DestroyingBrickWallController* wall = handle.Get()) wall->Explode(explosion);
}

}  // namespace game
