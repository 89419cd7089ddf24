#pragma once
// What the level, its HUD and the win need of a boss level before its encounter exists: the
// boss level's controller (its lives and the start of the fight) and the level's meteor shower
// (stopped when the boss dies). The boss encounter and the meteor creator derive from these and
// publish themselves in the two class-level fields.
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace game {

class BossLevelControllerBase : public eng::Component {
 public:
  // The boss level's controller, empty outside a boss level.
  static inline eng::Handle<BossLevelControllerBase> bossLevelController;

  int bossLives = 100;  // current lives; the scene value is the starting value
  int _initLives = 100;  // lives at the start of the fight (the health bar is full at these)

  // The fight begins (the level's start countdown is over).
  virtual void StartBoss() = 0;
};

class MeteorsCreatorControllerBase : public eng::Component {
 public:
  // The creator of the current level, if the level has meteors.
  static inline eng::Handle<MeteorsCreatorControllerBase> Instance;

  bool canCreate = true;  // cleared when the boss dies: meteors already flying finish their paths
};

}  // namespace game
