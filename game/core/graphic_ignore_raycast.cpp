/*
 * Registers the raycast filter with the component reflection and exposes its AcceptMouse switch as
 * a field under that name.
 */
#include "game/core/graphic_ignore_raycast.h"

#include "engine/scene/reflection.h"

namespace game {

TC_REGISTER_COMPONENT_BASE(GraphicIgnoreRaycast, eng::RaycastFilter) { t.Field("AcceptMouse", &GraphicIgnoreRaycast::AcceptMouse); }

}  // namespace game
