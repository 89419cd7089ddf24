#pragma once
// A cloud of the main menu: drifts right to `maxX`, jumps back to `minX` and drifts again, each
// crossing at a new speed.
#include "engine/scene/component.h"

namespace game {

class MainMenuCloudController : public eng::Component {
 public:
  float minX = -15;
  float maxX = 15;

  float speed() const { return _speed; }

  void Start() override;

 private:
  void _MoveCloud();
  float _speed = 0;
  float _minSpeed = 0.3f;
  float _maxSpeed = 1.2f;
};

}  // namespace game
