/*
 * Makes both components known to reflection, with no fields to read.
 */
#include "engine/ui/raycast_filter.h"

#include "engine/scene/reflection.h"

namespace eng {

TC_REGISTER_COMPONENT(RaycastFilter) {}
TC_REGISTER_COMPONENT(GraphicRaycaster) {}

}  // namespace eng
