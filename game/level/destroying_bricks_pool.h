#pragma once
// A group of tap bricks that goes as one: its bricks signal together, and a tap on any of them
// breaks them all, with the group's own sound.
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace eng {
class SoundSource;
}

namespace game {

class DestroyingBrickController;

class DestroyingBricksPool : public eng::Component {
 public:
  std::vector<eng::Handle<DestroyingBrickController>> _bricksPool;
  eng::Handle<eng::SoundSource> brickAS;  // the group's break sound

  // A brick of the group was tapped: every brick breaks.
  void BrickTouched();
  // Every brick of the group plays its idle animation.
  void IdleAnimation();

  void Start() override;
};

}  // namespace game
