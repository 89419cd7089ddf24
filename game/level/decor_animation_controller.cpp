/*
 * Drives a decor clip in one of two ways chosen in Start. An endless clip is started once after a
 * random wait. Otherwise a chain runs: ScheduleNext waits, PlayRandomAnimation picks a position, a
 * cycle count and a name, PlayCycles starts clip and sound, and the clip's end calls ScheduleNext
 * again. The chain has no other timer, so a step that returns early ends it until something calls
 * PlayRandomAnimation anew.
 */
#include "game/level/decor_animation_controller.h"

#include <algorithm>

#include "engine/audio/sound_source.h"
#include "engine/base/log.h"
#include "engine/base/rng.h"
#include "engine/scene/reflection.h"
#include "game/core/constants.h"
#include "game/core/notification_center.h"
#include "game/level/level_controller.h"

namespace game {

TC_REGISTER_COMPONENT_BASE(DecorAnimationController, MovieClipBase) {
  t.Field("maxDelay", &DecorAnimationController::maxDelay)
      .Field("maxTimesPerAnimation", &DecorAnimationController::maxTimesPerAnimation)
      .Field("concreteTimes", &DecorAnimationController::concreteTimes)
      .Field("animationNames", &DecorAnimationController::animationNames)
      .Field("soundsOfAnimations", &DecorAnimationController::soundsOfAnimations)
      .Field("soundsRepeating", &DecorAnimationController::soundsRepeating)
      .Field("infinite", &DecorAnimationController::infinite)
      .Field("useForInfiniteFirstSpecifiedAnimation", &DecorAnimationController::useForInfiniteFirstSpecifiedAnimation)
      .Field("maxPredelForRandomInfiniteAnimation", &DecorAnimationController::maxPredelForRandomInfiniteAnimation)
      .Field("needToSetToFirstFrameWnehStart", &DecorAnimationController::needToSetToFirstFrameWnehStart)
      .Field("useInterval", &DecorAnimationController::useInterval)
      .Field("intervalMin", &DecorAnimationController::intervalMin)
      .Field("intervalMax", &DecorAnimationController::intervalMax)
      .Field("audioSourceDecor", &DecorAnimationController::audioSourceDecor)
      .Method("PlayInfiniteSound", &DecorAnimationController::PlayInfiniteSound)
      .Method("PlayRandomAnimation", &DecorAnimationController::PlayRandomAnimation);
}

// No running level counts the same as a won one.
bool DecorAnimationController::LevelStillPlays() {
  LevelController* level = LevelController::levelController.Get();
  return level && !level->IsLevelPassed();
}

bool DecorAnimationController::SetUpDecor() {
  if (!_isBaseInited) InitMovieClipBase(0, false);
  // Taken once here, before any offset is applied, because later shifts are measured from it.
  _initPosition = transform().position();
  // The draw in PlayRandomAnimation excludes its upper bound, so a maximum of 1 would leave an
  // empty range. Raised to 2, it can only give 1. A positive concreteTimes skips the draw and
  // needs no correction.
  if (maxTimesPerAnimation <= 1 && concreteTimes <= 0) {
    eng::Log::Warn("decor ", gameObject().name(), ": maxTimesPerAnimation ", maxTimesPerAnimation,
                   " leaves no cycles to draw; it plays one");
    maxTimesPerAnimation = 2;
  }
  if (soundsOfAnimations.size() > animationNames.size())
    eng::Log::Warn("decor ", gameObject().name(), ": more sounds than animations; the extra sounds are not played");
  return baseReady();
}

void DecorAnimationController::Start() {
  bool ready = SetUpDecor();
  // Registered before the readiness check, so the decor's sound can be paused even when its clip
  // cannot play.
  if (listensToPause()) {
    NotificationCenter::getI().addCallback(Constants::PAUSE_DECOR_SOUND_NOTIFY,
                                           Callback::Of(this, &DecorAnimationController::_PauseSound));
    _listening = true;
  }
  if (!ready) return;
  if (infinite) {
    if (needToSetToFirstFrameWnehStart)
      if (AnimationMovieClipController* clip = GetAnimationOfMovieClip())
        clip->SetConcreteFrame(AnimationMovieClipController::kRestPoseSequence, 0);
    // A random start keeps copies of the same decor from moving in step. A maximum of 0 or less
    // gives a wait of 0.
    float wait = eng::Rng::Global().Range(0.0f, std::max(0.0f, maxPredelForRandomInfiniteAnimation));
    Invoke("_StartEndless", wait, [this] { _StartEndless(); });
    return;
  }
  // The first pause may be as short as 1 second, while later ones last at least half of maxDelay.
  ScheduleNext(1, maxDelay);
}

void DecorAnimationController::OnDestroy() {
  // The flag recalls whether Start really registered, so an object destroyed before Start removes
  // nothing.
  if (_listening)
    NotificationCenter::getI().removeCallback(Constants::PAUSE_DECOR_SOUND_NOTIFY,
                                              Callback::Of(this, &DecorAnimationController::_PauseSound));
}

void DecorAnimationController::_PauseSound(eng::SceneObject*) {
  if (eng::SoundSource* s = audioSourceDecor.Get()) s->Pause();
}

void DecorAnimationController::PlayInfiniteSound() {
  eng::SoundSource* s = audioSourceDecor.Get();
  if (!s) return;
  s->SetEnabled(true);
  s->Play();
}

void DecorAnimationController::_StartEndless() {
  AnimationMovieClipController* clip = GetAnimationOfMovieClip();
  if (!clip) return;
  std::string name = kEndlessSequence;
  if (useForInfiniteFirstSpecifiedAnimation) {
    if (animationNames.empty()) {
      eng::Log::Warn("decor ", gameObject().name(), ": no animation names; it plays ", kEndlessSequence);
    } else {
      name = animationNames.front();
    }
  }
  clip->PlayAnimation(name, nullptr, true, true, 1, delayBetweenFrames);
}

void DecorAnimationController::ScheduleNext(float minDelay, float maxDelayNow) {
  // The upper bound is lifted to the lower one when it is smaller: a first call with maxDelay 0.5
  // asks for 1 to 0.5 and waits exactly 1 second.
  float wait = eng::Rng::Global().Range(minDelay, std::max(minDelay, maxDelayNow));
  Invoke("PlayRandomAnimation", wait, [this] { PlayRandomAnimation(); });
}

bool DecorAnimationController::SoundRepeats(int index) const {
  return index >= 0 && static_cast<size_t>(index) < soundsRepeating.size() && soundsRepeating[static_cast<size_t>(index)];
}

// The sound list may be shorter than the names; an index past its end means a silent animation.
eng::SoundClipRef DecorAnimationController::SoundOf(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= soundsOfAnimations.size()) return nullptr;
  return soundsOfAnimations[static_cast<size_t>(index)];
}

// Without a clip `after` is not run, so no further pause is scheduled.
void DecorAnimationController::PlayCycles(int index, const std::string& name, int times, ClipAction after) {
  AnimationMovieClipController* clip = GetAnimationOfMovieClip();
  if (!clip) return;
  currentNumAnimation = index;
  eng::SoundClipRef sound = SoundOf(index);
  // The cycle callback holds a handle rather than `this`, so a call that comes after the component
  // is gone finds null and does nothing.
  eng::Handle<DecorAnimationController> self(this);
  ClipAction everyCycle;
  if (sound && SoundRepeats(index))
    everyCycle = [self, sound] {
      if (DecorAnimationController* d = self.Get())
        if (eng::SoundSource* s = d->audioSourceDecor.Get()) s->PlayOneShot(sound);
    };
  clip->PlayAnimation(name, std::move(after), true, false, times, delayBetweenFrames, 0, nullptr, 0, nullptr,
                      std::move(everyCycle));
  // A sound that does not repeat is played here once, however many cycles the clip runs.
  if (sound && !SoundRepeats(index))
    if (eng::SoundSource* s = audioSourceDecor.Get()) s->PlayOneShot(sound);
}

void DecorAnimationController::PlayRandomAnimation() {
  // Returning before anything is scheduled is what stops the chain once the level is won.
  if (!LevelStillPlays()) return;
  if (animationNames.empty()) {
    eng::Log::Warn("decor ", gameObject().name(), ": no animation names to play");
    return;
  }
  eng::Rng& rng = eng::Rng::Global();
  if (useInterval != PositionInterval::NONE) {
    float r = rng.Range(intervalMin, intervalMax);
    eng::Vec3 offset = useInterval == PositionInterval::Y ? eng::Vec3{0, r, 0} : eng::Vec3{r, 0, 0};
    // The offset is added to the start position, not the current one, so shifts do not add up.
    // With an interval of -1 to 1 on X, the decor stays within 1 unit of where it was placed.
    transform().SetPosition(_initPosition + offset);
  }
  // With the default maximum of 4 this draws 1, 2 or 3.
  int times = concreteTimes > 0 ? concreteTimes : rng.RangeInt(1, maxTimesPerAnimation, eng::Upper::Exclusive);
  int index = rng.RangeInt(0, static_cast<int>(animationNames.size()), eng::Upper::Exclusive);
  PlayCycles(index, animationNames[static_cast<size_t>(index)], times, ClipCallback(this, &DecorAnimationController::_AnimationEnded));
}

// With the default maxDelay of 15, the next animation comes 7.5 to 15 seconds after this one
// ended.
void DecorAnimationController::_AnimationEnded() { ScheduleNext(maxDelay / 2, maxDelay); }

}  // namespace game
