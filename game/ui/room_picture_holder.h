#pragma once
// The three pictures of a room on the room selector: opened, closed and completed.
#include "engine/render/sprite.h"
#include "engine/scene/component.h"

namespace game {

class RoomPictureHolder : public eng::Component {
 public:
  eng::SpriteRef openedSprite;
  eng::SpriteRef closedSprite;
  eng::SpriteRef completedSprite;
};

}  // namespace game
