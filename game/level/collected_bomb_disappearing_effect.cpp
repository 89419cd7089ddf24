#include "game/level/collected_bomb_disappearing_effect.h"

#include "engine/scene/reflection.h"

namespace game {

TC_REGISTER_COMPONENT_BASE(CollectedBombDisappearingEffect, MovieClipBase) {}

void CollectedBombDisappearingEffect::SetUp() {
  if (_set) return;
  _set = true;
  if (!_isBaseInited) InitMovieClipBase(0, false);
  if (eng::SceneObject* picture = GetMainChild()) picture->SetActive(false);
}

void CollectedBombDisappearingEffect::Start() { SetUp(); }

void CollectedBombDisappearingEffect::Effect(std::function<void()> pAction) {
  SetUp();
  eng::SceneObject* picture = GetMainChild();
  AnimationMovieClipController* clip = GetAnimationOfMovieClip();
  if (picture) picture->SetActive(true);
  // Without a clip to play the action still runs: the bonus must not stay forever.
  if (!clip || !baseReady() || !clip->PlayAnimation(kSequence, pAction, false, false, 1, delayBetweenFrames)) {
    if (pAction) pAction();
  }
}

}  // namespace game
