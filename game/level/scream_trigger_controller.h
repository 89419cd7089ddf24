#pragma once
// A zone that frightens the monsters entering it (a crow's perch, a dark corner): each one that
// comes in plays its scare. Its editing picture is hidden when the level starts.
#include "engine/scene/component.h"

namespace game {

class ScreamTriggerController : public eng::Component {
 public:
  void Start() override;
  void OnTriggerEnter(eng::Collider& other) override;
};

}  // namespace game
