// Scenes of the tests may hold a TestLevel.
#include "engine/scene/reflection.h"
#include "game/core/level_controller_base.h"
#include "game/core/core_fixture.h"

namespace game_testing {
TC_REGISTER_COMPONENT_BASE(TestLevel, game::LevelControllerBase) {}
}  // namespace game_testing
