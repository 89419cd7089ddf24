#pragma once
// The picture the first scene shows from its first frame while the main menu loads, so a
// starting game shows its title instead of an empty window. It hides itself for good once
// another scene is active.
#include "engine/scene/component.h"

namespace game {

class BootPicture : public eng::Component {
 public:
  void Update() override;
};

}  // namespace game
