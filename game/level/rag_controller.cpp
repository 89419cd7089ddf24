/*
 * Moves rags singly or as a group. RagAnimatorScript gathers the rags among its direct children,
 * marks them as its own and arms a repeating Gust, which hands every rag the same animation and
 * cycle count. The first rag reports the end through _WindEnded to GustEnded, which reopens the
 * group for the next gust after a pause.
 */
#include "game/level/rag_controller.h"

#include <algorithm>

#include "engine/base/log.h"
#include "engine/base/rng.h"
#include "engine/scene/reflection.h"

namespace game {

TC_REGISTER_COMPONENT_BASE(RagController, DecorAnimationController) {}

TC_REGISTER_COMPONENT(RagAnimatorScript) {
  t.Field("animationNames", &RagAnimatorScript::animationNames)
      .Field("frequency", &RagAnimatorScript::frequency)
      .Field("maxTimes", &RagAnimatorScript::maxTimes);
}

void RagController::Start() {
  if (!isPartOfAnimator) {
    DecorAnimationController::Start();
    return;
  }
  // The group decides when a rag of it moves.
  SetUpDecor();
}

void RagController::PlayWind(const std::string& name, int times) {
  if (!baseReady()) return;
  ClipAction after;
  // Just the group's first rag has ragAnimator set, so one gust gives one report, however many
  // rags flap.
  if (ragAnimator) after = ClipCallback(this, &RagController::_WindEnded);
  PlayCycles(0, name, std::max(1, times), std::move(after));
}

void RagController::_WindEnded() {
  if (RagAnimatorScript* group = ragAnimator.Get()) group->GustEnded();
}

void RagAnimatorScript::Awake() {
  // The rags learn they belong to a group before their own start.
  bool first = true;
  for (eng::Transform* child : transform().children()) {
    RagController* rag = child->gameObject().GetComponent<RagController>();
    if (!rag) continue;
    if (first) rag->ragAnimator = this;
    first = false;
    rag->isPartOfAnimator = true;
    _rags.emplace_back(rag);
  }
}

void RagAnimatorScript::Start() {
  if (_rags.empty()) {
    eng::Log::Warn("rag group ", gameObject().name(), ": no rags under it");
    return;
  }
  if (animationNames.empty()) {
    eng::Log::Warn("rag group ", gameObject().name(), ": no gust animations; the rags hang still");
    return;
  }
  if (frequency <= 0) {
    eng::Log::Warn("rag group ", gameObject().name(), ": frequency ", frequency, " is not positive; gusts every 10 s");
    frequency = 10;
  }
  eng::Rng& rng = eng::Rng::Global();
  // Both values fall between half the frequency and the whole, 5 to 10 s by default. The period is
  // drawn once, so later gusts keep an even beat.
  float first = rng.Range(frequency / 2, frequency);
  float period = rng.Range(frequency / 2, frequency);
  InvokeRepeating("Gust", first, period, [this] { Gust(); });
}

void RagAnimatorScript::Gust() {
  // A tick that falls in a gust or in the calm after it is dropped, not postponed.
  if (_isPlaying) return;
  _isPlaying = true;
  eng::Rng& rng = eng::Rng::Global();
  // The exclusive bound keeps the index inside the list, which must not be empty; Start arms no
  // gusts when it is.
  const std::string& name = animationNames[static_cast<size_t>(rng.RangeInt(0, static_cast<int>(animationNames.size()), eng::Upper::Exclusive))];
  // Inclusive, so the default of 3 gives 1, 2 or 3 cycles.
  int times = rng.RangeInt(1, std::max(1, maxTimes), eng::Upper::Inclusive);
  for (auto& handle : _rags)
    if (RagController* rag = handle.Get()) rag->PlayWind(name, times);
}

void RagAnimatorScript::GustEnded() {
  Invoke("_calm", kPauseAfterGust, [this] { _isPlaying = false; });
}

}  // namespace game
