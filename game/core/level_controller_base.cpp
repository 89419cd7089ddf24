/*
 * Publishes the scoring inputs and the level-opened call by name for scene data, and caches the
 * bomb factor for one play.
 */
#include "game/core/level_controller_base.h"

#include "engine/scene/reflection.h"
#include "game/core/constants.h"

namespace game {

TC_REGISTER_COMPONENT(LevelControllerBase) {
  t.Field("eliminatorLevel", &LevelControllerBase::eliminatorLevel)
      .Field("bombs1Sculls", &LevelControllerBase::bombs1Sculls)
      .Field("bombs2Sculls", &LevelControllerBase::bombs2Sculls)
      .Field("bombs3Sculls", &LevelControllerBase::bombs3Sculls)
      .Field("bombsMedal", &LevelControllerBase::bombsMedal)
      .Method("ActionAfterLevelOpens", &LevelControllerBase::ActionAfterLevelOpens);
}

int LevelControllerBase::EliminatorBombsKoeff() {
  // 0 marks a factor not read yet, so a constant of 0 is simply read again.
  if (_bombsKoeff == 0) _bombsKoeff = Constants::ELIMINATOR_BOMBS_KOEFF;
  return _bombsKoeff;
}

}  // namespace game
