/*
 * Steps a clip through its frames on one repeating timer. Init gathers the part objects and the
 * clip's data; PlayAnimation checks its arguments, stores callbacks and counters and starts the
 * timer. Each tick hands one frame to ShowFrame and, past the last one, calls CycleEnd, which
 * restarts the cycle or finishes. The frame and sequence pointers are raw and lead into data that
 * clip_ keeps alive, so they must be renewed or cleared whenever clip_ changes. Until Init has
 * succeeded, FindSequence returns null and sequences are refused by name.
 */
#include "game/animation/animation_movie_clip_controller.h"

#include <charconv>
#include <climits>

#include "engine/base/log.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/reflection.h"
#include "game/animation/animation_settings.h"
#include "game/animation/animations_storage.h"
#include "game/animation/reattach_sprite_for_object.h"
#include "game/core/constants.h"

namespace game {

TC_REGISTER_COMPONENT(AnimationMovieClipController) {
  t.Field("spriteOrderForAnimation", &AnimationMovieClipController::spriteOrderForAnimation)
      .Field("useAlphaChanging", &AnimationMovieClipController::useAlphaChanging)
      .Method("StopAnimation", &AnimationMovieClipController::StopAnimation);
}

namespace {

// Takes the whole name or nothing: "7" gives 7, while "7a" leaves ptr short of the end and "40000"
// is out of range for 16 bits, so both fail.
bool ParsePartId(std::string_view text, int16_t& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out, 10);
  return !text.empty() && ec == std::errc() && ptr == end;
}

bool EndsWith(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

}  // namespace

void AnimationMovieClipController::Start() { Init(0, false); }

bool AnimationMovieClipController::Init(int pOrder, bool force) {
  if (inited && !force) return ready_;
  inited = true;
  // Zero means not set, so the first non-zero order sticks: from 0, Init(5, false) gives 5 and a
  // later Init(9, true) leaves it at 5.
  if (spriteOrderForAnimation == 0) spriteOrderForAnimation = pOrder;

  ready_ = false;
  const std::string& clipName = name();
  if (!AnimationsStorage::InitAnimations(clipName)) {
    eng::Log::Error("movie clip \"", clipName, "\": the clip's data did not load; it will not play");
    return false;
  }
  std::shared_ptr<const MovieClipData> clip = AnimationsStorage::FindMovieClip(clipName);

  // Parts are gathered in a local list and stored only once all of them are usable, so an early
  // return leaves the previous list as it was.
  std::vector<ChildData> children;
  const eng::Color blood = AnimationSettings::BloodColor();
  for (eng::Transform* childTransform : transform().children()) {
    eng::SceneObject& child = childTransform->gameObject();
    if (child.IsDestroyed()) continue;
    auto* reattach = child.GetComponent<ReattachSpriteForObject>();
    if (!reattach) {
      eng::Log::Error("movie clip \"", clipName, "\": part object \"", child.name(),
                      "\" has no ReattachSpriteForObject; the clip will not play");
      return false;
    }
    reattach->Init();
    eng::SpriteRenderer* renderer = reattach->sr.Get();
    if (!renderer) {
      eng::Log::Error("movie clip \"", clipName, "\": part object \"", child.name(),
                      "\" has no sprite renderer to draw; the clip will not play");
      return false;
    }
    ChildData data;
    if (!ParsePartId(child.name(), data.name)) {
      eng::Log::Error("movie clip \"", clipName, "\": part object \"", child.name(),
                      "\" is not named by a part id; the clip will not play");
      return false;
    }
    data.object = eng::Handle<eng::SceneObject>(&child);
    data.spriteRenderer = eng::Handle<eng::SpriteRenderer>(renderer);
    // The tint depends on the sprite the part has now; a sprite swapped in later does not change
    // it until Init is forced again.
    bool bloodPart = renderer->sprite && EndsWith(renderer->sprite->name, Constants::NAME_BLOOD_POSTFIX);
    data.partColor = bloodPart ? blood : eng::Color::White();
    children.push_back(data);
  }

  // When the store returns the same object, a forced repeat leaves playback running. With other
  // data, animationFrameArray could dangle once clip_ is reassigned below, so the timer and the
  // pointer go first.
  if (clip != clip_ && animationFrameArray) {
    // The frames shown so far belong to data being let go: what played cannot go on.
    CancelInvoke(kTimerName);
    isPlaying_ = false;
    animationFrameArray = nullptr;
  }
  clip_ = std::move(clip);
  sequenceArray = &clip_->_sequences;
  animationChildDataArray = std::move(children);
  ready_ = true;
  return true;
}

// The action text completes the log line, as in: cannot play "blink". The result points into
// clip_'s data and is valid only while that data is held.
const SequenceData* AnimationMovieClipController::FindSequence(std::string_view sequence, const char* action) const {
  if (!ready_) {
    eng::Log::Error("movie clip \"", name(), "\" cannot ", action, " \"", sequence, "\": it is not set up");
    return nullptr;
  }
  auto it = sequenceArray->find(sequence);
  if (it == sequenceArray->end()) {
    eng::Log::Error("movie clip \"", name(), "\" has no sequence \"", sequence, "\" to ", action);
    return nullptr;
  }
  return &it->second;
}

bool AnimationMovieClipController::PlayAnimation(std::string_view pName, ClipAction actionAfter, bool backToFirstFrame,
                                                 bool infinite, int times, float delayBetweenFrames,
                                                 int frameForAction, ClipAction actionFrame, int frameForSecondAction,
                                                 ClipAction secondActionFrame, ClipAction actionStartCycle) {
  const SequenceData* sequence = FindSequence(pName, "play");
  if (!sequence) return false;
  if (sequence->_frames.empty()) {
    eng::Log::Error("movie clip \"", name(), "\": sequence \"", pName, "\" has no frames to play");
    return false;
  }
  // Written as a negation so that NaN, which is not greater than 0, is refused along with zero and
  // negative periods.
  if (!(delayBetweenFrames > 0)) {
    eng::Log::Error("movie clip \"", name(), "\": sequence \"", pName, "\" cannot play with a frame period of ",
                    delayBetweenFrames, " s");
    return false;
  }

  // Raised before any callback can run: RunAction compares this number to learn that a callback
  // started another sequence, and then drops the old callback.
  ++playSerial_;
  animationIsInfinite = infinite;
  shouldBackToFirstFrame = backToFirstFrame;
  timesToPlay = times;
  frameNumberAction = frameForAction;
  frameNumberAnotherAction = frameForSecondAction;
  actionToPlayAfterEnd = std::move(actionAfter);
  actionToPlayAfterFrame = std::move(actionFrame);
  actionToPlayAfterAnotherFrame = std::move(secondActionFrame);
  actionForEndCycle = std::move(actionStartCycle);

  if (actionForEndCycle) RunAction(actionForEndCycle);

  isPlaying_ = true;
  isActionFrameExecuted = false;
  isAnotherActionFrameExecuted = false;
  frameCounter = 0;
  animationFrameArray = &sequence->_frames;
  animationLenght = static_cast<int>(sequence->_frames.size());
  delay_ = delayBetweenFrames;
  StartTimer();
  return true;
}

void AnimationMovieClipController::StartTimer() {
  // One timer per controller: the old one goes before the new one starts.
  CancelInvoke(kTimerName);
  InvokeRepeating(kTimerName, 0, delay_, [this] { AnimationTick(); });
}

void AnimationMovieClipController::ChangeDelayBetweenFrames(float pNewDelay) {
  if (!(pNewDelay > 0)) {
    eng::Log::Error("movie clip \"", name(), "\": a frame period of ", pNewDelay, " s is not allowed");
    return;
  }
  delay_ = pNewDelay;
  if (isPlaying_) StartTimer();
}

void AnimationMovieClipController::StopAnimation() {
  CancelInvoke(kTimerName);
  isPlaying_ = false;
  if (shouldBackToFirstFrame) ShowRestPose();
}

bool AnimationMovieClipController::SetConcreteFrame(std::string_view nameAnimation, int frameNum) {
  const SequenceData* sequence = FindSequence(nameAnimation, "show a frame of");
  if (!sequence) return false;
  if (frameNum < 0 || frameNum >= static_cast<int>(sequence->_frames.size())) {
    eng::Log::Error("movie clip \"", name(), "\": sequence \"", nameAnimation, "\" has no frame ", frameNum, " (it has ",
                    sequence->_frames.size(), ")");
    return false;
  }
  // The counter names the frame shown here, not the one after it, so a running timer shows this
  // frame once more before moving on. The cycle length stays that of the sequence started.
  animationFrameArray = &sequence->_frames;
  frameCounter = frameNum;
  ShowFrame(sequence->_frames[static_cast<size_t>(frameNum)]);
  return true;
}

int AnimationMovieClipController::GetFrameCountOfAnimation(std::string_view nameAnimation) const {
  const SequenceData* sequence = FindSequence(nameAnimation, "count the frames of");
  return sequence ? static_cast<int>(sequence->_frames.size()) : 0;
}

void AnimationMovieClipController::AnimationTick() {
  if (!gameObject().activeInHierarchy()) return;  // an inactive clip holds its frame
  if (!animationFrameArray || frameCounter < 0 || frameCounter >= static_cast<int>(animationFrameArray->size())) {
    // Only a frame source swapped under a playing sequence (a pose set while playing) gets here.
    eng::Log::Error("movie clip \"", name(), "\": frame ", frameCounter, " is outside the sequence shown; playback stops");
    StopAnimation();
    return;
  }
  ShowFrame((*animationFrameArray)[static_cast<size_t>(frameCounter)]);
  // The counter now equals the number of frames shown in this cycle, so frame actions count from
  // 1. In a ten-frame sequence, an action with number 3 runs on the third tick, which shows index
  // 2 and raises the counter to 3.
  ++frameCounter;
  if (frameCounter >= animationLenght) CycleEnd();
  // These read the state the cycle end left, including a sequence its callback started.
  if (actionToPlayAfterFrame && !isActionFrameExecuted && frameCounter >= frameNumberAction) {
    // Set before the call: the callback may start a sequence, which clears this flag for its own
    // frame action. Set afterwards, it would suppress that action.
    isActionFrameExecuted = true;
    RunAction(actionToPlayAfterFrame);
  }
  if (actionToPlayAfterAnotherFrame && !isAnotherActionFrameExecuted && frameCounter >= frameNumberAnotherAction) {
    isAnotherActionFrameExecuted = true;
    RunAction(actionToPlayAfterAnotherFrame);
  }
}

void AnimationMovieClipController::CycleEnd() {
  // With 3 cycles, the first two ends see 3 and 2 and restart; the third sees 1 and finishes. A
  // start value of 0 or below never meets 1 on the way down, so it plays without end.
  int before = timesToPlay;
  if (timesToPlay > INT_MIN) --timesToPlay;  // an endless count must not wrap around
  if (before != 1 || animationIsInfinite) {
    if (actionForEndCycle) RunAction(actionForEndCycle);
    frameCounter = 0;
    return;
  }
  // Playback is shut down before the closing callback runs, so a sequence started by that callback
  // keeps its timer and playing state.
  CancelInvoke(kTimerName);
  actionToPlayAfterFrame = nullptr;
  isPlaying_ = false;
  if (shouldBackToFirstFrame) {
    shouldBackToFirstFrame = false;
    ShowRestPose();
  }
  if (actionToPlayAfterEnd) RunAction(actionToPlayAfterEnd);
}

void AnimationMovieClipController::RunAction(ClipAction& slot) {
  ClipAction fn = std::move(slot);
  // A moved-from std::function has an unspecified value, so the slot is emptied explicitly; the
  // test after the call relies on it.
  slot = nullptr;
  uint32_t serial = playSerial_;
  fn();
  if (serial == playSerial_ && !slot) slot = std::move(fn);
}

void AnimationMovieClipController::ShowRestPose() {
  const SequenceData* rest = FindSequence(kRestPoseSequence, "show the rest pose");
  if (!rest) return;
  if (rest->_frames.empty()) {
    eng::Log::Error("movie clip \"", name(), "\": its rest pose \"first\" has no frames");
    return;
  }
  ShowFrame(rest->_frames.front());
}

void AnimationMovieClipController::ShowFrame(const FrameData& frame) {
  const int base = spriteOrderForAnimation;
  // Walks the clip's objects, not the frame's list: a listed id without an object is passed over,
  // and when a frame lists an id twice the first entry wins.
  for (ChildData& child : animationChildDataArray) {
    eng::SpriteRenderer* renderer = child.spriteRenderer.Get();
    eng::SceneObject* object = child.object.Get();
    if (!renderer || !object) continue;  // a part destroyed by its actor
    const PartData* part = nullptr;
    for (const PartData& p : frame._parts)
      if (p._name == child.name) {
        part = &p;
        break;
      }
    if (!part) {
      if (renderer->enabled()) renderer->SetEnabled(false);
      continue;
    }
    // A keep-placement part skips this block but still gets its order below and is shown again if
    // it was hidden.
    if (!part->_s) {
      object->transform().SetLocalPlacement({part->_x, part->_y, 0}, -static_cast<float>(part->_rotation),
                                            {part->_scaleX, part->_scaleY, 0});
      if (useAlphaChanging) {
        child.partColor.a = part->_alpha;
        renderer->color = child.partColor;
      }
    }
    renderer->order = base + part->_order;
    if (!renderer->enabled()) renderer->SetEnabled(true);
  }
}

}  // namespace game
