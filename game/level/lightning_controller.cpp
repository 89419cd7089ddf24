/*
 * Flashes a random bolt and plays a random thunder clip at random intervals. At its start the
 * thunder controller gathers the bolts among its direct children and puts its frequencies in
 * order, then schedules a single strike. Each strike schedules the next, so the chain runs on its
 * own until one strike declines to go on. A bolt is a movie clip that rests on one frame and plays
 * its sequence when struck.
 */
#include "game/level/lightning_controller.h"

#include <algorithm>

#include "engine/audio/sound_source.h"
#include "engine/base/log.h"
#include "engine/base/rng.h"
#include "engine/scene/reflection.h"
#include "game/level/level_controller.h"

namespace game {

TC_REGISTER_COMPONENT_BASE(LightningController, MovieClipBase) { t.Method("Strike", &LightningController::Strike); }

TC_REGISTER_COMPONENT(LightningThunderController) {
  t.Field("frequencyMin", &LightningThunderController::frequencyMin)
      .Field("frequencyMax", &LightningThunderController::frequencyMax)
      .Field("lightningAS", &LightningThunderController::lightningAS)
      .Field("audioClips", &LightningThunderController::audioClips);
}

void LightningController::SetUp() {
  // Start and Strike both come through here, whichever is first; the flag keeps a later Start from
  // putting a flashing bolt back to rest.
  if (_set) return;
  _set = true;
  if (!_isBaseInited) InitMovieClipBase(0, false);
  if (AnimationMovieClipController* clip = GetAnimationOfMovieClip())
    clip->SetConcreteFrame(AnimationMovieClipController::kRestPoseSequence, 0);
}

void LightningController::Start() { SetUp(); }

void LightningController::Strike() {
  SetUp();
  if (AnimationMovieClipController* clip = GetAnimationOfMovieClip(); clip && baseReady())
    clip->PlayAnimation(kSequence, nullptr, true, false, 1, delayBetweenFrames);
}

void LightningThunderController::Start() {
  for (eng::Transform* child : transform().children())
    if (auto* bolt = child->gameObject().GetComponent<LightningController>()) _lightningsArray.emplace_back(bolt);
  if (_lightningsArray.empty()) {
    eng::Log::Warn("lightning ", gameObject().name(), ": no bolts under it; no strikes");
    return;
  }
  if (frequencyMax <= frequencyMin) {
    eng::Log::Warn("lightning ", gameObject().name(), ": frequencies ", frequencyMin, " … ", frequencyMax,
                   " leave no choice; strikes every ", frequencyMin, " s");
    frequencyMax = frequencyMin + 1;
  }
  // Keeps the wait at 1 s or more and the range non-empty: -3 and 0 become 1 and 2, which gives a
  // strike every second.
  frequencyMin = std::max(1, frequencyMin);
  frequencyMax = std::max(frequencyMin + 1, frequencyMax);
  ScheduleStrike();
}

void LightningThunderController::ScheduleStrike() {
  // The upper bound is left out, so 5 and 14 give waits of 5 to 13 s.
  int wait = eng::Rng::Global().RangeInt(frequencyMin, frequencyMax, eng::Upper::Exclusive);
  Invoke("Strike", static_cast<float>(wait), [this] { Strike(); });
}

void LightningThunderController::Strike() {
  LevelController* level = LevelController::levelController.Get();
  // Returning without a new schedule ends the lightning for good.
  if (!level || level->IsLevelPassed()) return;
  eng::Rng& rng = eng::Rng::Global();
  auto& bolt = _lightningsArray[static_cast<size_t>(rng.RangeInt(0, static_cast<int>(_lightningsArray.size()), eng::Upper::Exclusive))];
  // If the chosen bolt is gone, the thunder still sounds and the chain continues.
  if (LightningController* l = bolt.Get()) l->Strike();
  if (!audioClips.empty())
    if (eng::SoundSource* s = lightningAS.Get())
      s->PlayOneShot(audioClips[static_cast<size_t>(rng.RangeInt(0, static_cast<int>(audioClips.size()), eng::Upper::Exclusive))]);
  ScheduleStrike();
}

}  // namespace game
