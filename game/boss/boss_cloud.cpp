/*
 * Plays a cloud clip once and passes on two actions, one at a chosen frame and one at the end,
 * where the cloud also destroys its clip. If the clip cannot play, both run at once in the same
 * order.
 */
#include "game/boss/boss_cloud.h"

#include "engine/base/log.h"
#include "engine/scene/reflection.h"

namespace game {

TC_REGISTER_COMPONENT_BASE(BossCloud, MovieClipBase) {}

void BossCloud::InitAndStartCloudAndShowOrDisappearBoss(int frameForBossShowing, ClipAction actionToBossAppear,
                                                        ClipAction actionWhenEnd) {
  _actionWhenEnd = std::move(actionWhenEnd);
  _shouldPlayEndAction = true;
  InitMovieClipBase(kCloudOrder, true);
  AnimationMovieClipController* clip = GetAnimationOfMovieClip();
  if (clip && clip->PlayAnimation(kSequence, ClipCallback(this, &BossCloud::_End), false, false, 1, delayBetweenFrames,
                                  frameForBossShowing, actionToBossAppear))
    return;
  eng::Log::Error("boss cloud \"", name(), "\" cannot play \"", kSequence, "\"; the boss shows without it");
  if (actionToBossAppear) actionToBossAppear();
  _End();
}

void BossCloud::_End() {
  // Taken out of the member before the clip is destroyed, so that the action can still run after
  // that.
  ClipAction end = std::move(_actionWhenEnd);
  _actionWhenEnd = nullptr;
  bool run = _shouldPlayEndAction;
  _shouldPlayEndAction = false;
  DestroyMovieClip();
  if (run && end) end();
}

}  // namespace game
