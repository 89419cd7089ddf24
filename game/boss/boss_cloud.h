#pragma once
// The puff of cloud that covers every appearance and disappearance of a boss. It plays its
// sequence once, calls the appear action at a chosen frame (the boss pops in or out behind the
// thickest puff), and at its end calls the end action, unless a hit disabled it meanwhile, and
// goes away.
#include "game/animation/animation_movie_clip_controller.h"
#include "game/animation/movie_clip_base.h"
#include "game/boss/boss_states.h"

namespace game {

class BossCloud : public MovieClipBase {
 public:
  static constexpr const char* kSequence = "onlyOneAnimation";
  // Drawing order of the cloud's parts: above the boss it hides.
  static constexpr int kCloudOrder = 20000;

  // Sets the clip up and plays it; `frameForBossShowing` counts from 1. A cloud that cannot play
  // runs both actions at once (the fight must go on without its picture) and goes away.
  void InitAndStartCloudAndShowOrDisappearBoss(int frameForBossShowing, ClipAction actionToBossAppear,
                                               ClipAction actionWhenEnd);
  // The end action will not run (the boss was hit while this cloud still played).
  void DisableEndAction() { _shouldPlayEndAction = false; }
  bool endActionEnabled() const { return _shouldPlayEndAction; }

  void Start() override {}

 private:
  void _End();
  ClipAction _actionWhenEnd;
  bool _shouldPlayEndAction = false;
};

}  // namespace game
