/*
 * Starts one clip at a pace of its own, then moves it to a random frame once playback was
 * accepted.
 */
#include "game/ui/main_menu_fire_movie_clip.h"

#include "engine/base/rng.h"
#include "engine/scene/reflection.h"
#include "game/core/constants.h"

namespace game {

TC_REGISTER_COMPONENT_BASE(MainMenuFireMovieClip, MovieClipBase) {}

void MainMenuFireMovieClip::Start() {
  if (!InitMovieClipBase(0, false)) return;
  AnimationMovieClipController* clip = GetAnimationOfMovieClip();
  if (!clip) return;
  auto& rng = eng::Rng::Global();
  float delay = delayBetweenFrames + rng.Range(-0.005f, 0.005f);
  if (!clip->PlayAnimation(Constants::NAME_ONLY_ONE_ANIMATION, nullptr, false, true, 1, delay)) return;
  int frame = rng.RangeInt(0, 6, eng::Upper::Inclusive);
  // With an animationLenght of 5, a draw of 5 or 6 is dropped and the clip stays where
  // PlayAnimation put it.
  if (frame < clip->animationLenght) clip->frameCounter = frame;
}

}  // namespace game
