/*
 * Plays a puff on demand: SetUp prepares the clip once and hides its picture, Dust shows the
 * picture and starts the sequence, and the sequence's end callback hides it again.
 */
#include "game/level/press_dust_controller.h"

#include "engine/scene/reflection.h"

namespace game {

TC_REGISTER_COMPONENT_BASE(PressDustController, MovieClipBase) { t.Method("Dust", &PressDustController::Dust); }

void PressDustController::SetUp() {
  if (_set) return;
  _set = true;
  // Skipped when the base has been initialised already.
  if (!_isBaseInited) InitMovieClipBase(0, false);
  _Hide();
}

void PressDustController::Start() { SetUp(); }

void PressDustController::_Hide() {
  if (eng::SceneObject* picture = GetMainChild()) picture->SetActive(false);
}

void PressDustController::Dust() {
  // A landing in the level's first step comes before the puff's own first frame.
  SetUp();
  AnimationMovieClipController* clip = GetAnimationOfMovieClip();
  eng::SceneObject* picture = GetMainChild();
  // Without a clip, a picture or a ready base the puff simply stays hidden.
  if (!clip || !picture || !baseReady()) return;
  picture->SetActive(true);
  clip->PlayAnimation(kSequence, ClipCallback(this, &PressDustController::_Hide), false, false, 1, delayBetweenFrames);
}

}  // namespace game
