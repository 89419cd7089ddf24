/*
 * Registers the room's three sprites by name, so that the scene can fill them in.
 */
#include "game/ui/room_picture_holder.h"

#include "engine/scene/reflection.h"

namespace game {

TC_REGISTER_COMPONENT(RoomPictureHolder) {
  t.Field("openedSprite", &RoomPictureHolder::openedSprite)
      .Field("closedSprite", &RoomPictureHolder::closedSprite)
      .Field("completedSprite", &RoomPictureHolder::completedSprite);
}

}  // namespace game
