/*
 * Plays a blood clip once, a little below the actor, and has the actor destroyed when it ends or
 * when it cannot start.
 */
#include "game/level/blood_controller.h"

#include "engine/base/rng.h"
#include "engine/scene/reflection.h"

namespace game {

TC_REGISTER_COMPONENT_BASE(BloodController, MovieClipBase) {
  t.Method("InitBlood", &BloodController::InitBlood).Method("Splash", &BloodController::Splash);
}

void BloodController::InitBlood() { InitMovieClipBase(0, false); }

void BloodController::Splash() {
  if (!_isBaseInited) InitBlood();
  if (eng::SceneObject* clip = GetMainChild()) clip->transform().SetLocalPosition({0, -kFeetDrop, 0});
  AnimationMovieClipController* animation = GetAnimationOfMovieClip();
  // The jitter changes the pace, not the start: with 0.05 s between frames, a splash runs at 0.041
  // to 0.059 s a frame.
  float delay = delayBetweenFrames + eng::Rng::Global().Range(-kDelayJitter, kDelayJitter);
  if (!animation || !animation->PlayAnimation(kSequence, ClipCallback<BaseActor>(this, &BaseActor::DestroyMovieClip),
                                              false, false, 1, delay)) {
    // A splash that cannot play must not stay in the level forever.
    DestroyMovieClip();
  }
}

}  // namespace game
