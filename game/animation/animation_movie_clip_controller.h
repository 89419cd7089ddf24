#pragma once
// Plays the sequences of one movie clip on the part objects under the clip's main child (the
// object named like the clip). Its direct children are the parts, each named by its part id
// ("0", "1", ...) and drawing one sprite. A repeating timer on game time shows one frame per
// tick: every part object gets the placement, opacity and drawing order its id has in that
// frame, or is hidden when the frame does not list it. Callbacks run at chosen frames, at the
// end of each cycle and when playback finishes; they run inside the tick, so one may start
// another sequence or destroy the actor.
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/base/math.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "game/animation/animation_data.h"

namespace eng {
class SpriteRenderer;
}

namespace game {

using ClipAction = std::function<void()>;

// Binds a member function of a component as a clip callback that does nothing once the
// component has been destroyed.
template <class T>
ClipAction ClipCallback(T* target, void (T::*method)()) {
  eng::Handle<T> handle(target);
  return [handle, method] {
    if (T* t = handle.Get()) (t->*method)();
  };
}

// One part object of the clip, found once when the controller initialises.
struct ChildData {
  int16_t name = 0;                        // the part id, from the object's name
  eng::Handle<eng::SceneObject> object;    // its placement is this object's transform
  eng::Handle<eng::SpriteRenderer> spriteRenderer;
  eng::Color partColor = eng::Color::White();  // blood colour for blood parts; alpha: last opacity shown
};

class AnimationMovieClipController : public eng::Component {
 public:
  static constexpr std::string_view kRestPoseSequence = "first";
  static constexpr const char* kTimerName = "AnimationTick";

  bool isPlaying() const { return isPlaying_; }

  int spriteOrderForAnimation = 0;  // base drawing order: a part draws at this plus its order in the frame
  const std::vector<FrameData>* animationFrameArray = nullptr;
  std::vector<ChildData> animationChildDataArray;
  const SequenceMap* sequenceArray = nullptr;
  ClipAction actionToPlayAfterEnd;
  ClipAction actionToPlayAfterFrame;
  ClipAction actionToPlayAfterAnotherFrame;
  ClipAction actionForEndCycle;
  int frameCounter = 0;
  int animationLenght = 0;
  int timesToPlay = 0;
  int frameNumberAction = 0;
  int frameNumberAnotherAction = 0;
  bool isActionFrameExecuted = false;
  bool isAnotherActionFrameExecuted = false;
  bool animationIsInfinite = false;
  bool shouldBackToFirstFrame = false;
  bool inited = false;
  bool useAlphaChanging = true;

  // Finds the part objects and the clip's data. `pOrder` is the base order used when the scene
  // left it at 0; `force` repeats a set-up that has run. False (logged) when the clip's data or
  // a part object is unusable: the clip then plays nothing.
  bool Init(int pOrder, bool force);
  // True once Init has found everything the clip needs.
  bool ready() const { return ready_; }

  // Starts sequence `pName`: `times` cycles (below 1, or `infinite`: without end), one frame
  // every `delayBetweenFrames` seconds of game time, the first tick at once. A frame action
  // with number k runs in the tick that shows the k-th frame, once per start. The cycle action
  // runs now and after every cycle but the last; `actionAfter` when playback finishes. With
  // `backToFirstFrame` the rest pose replaces the last frame when playback finishes. A sequence
  // that replaces a playing one drops the old one's callbacks unrun. False (logged, nothing
  // changed) for a sequence the clip lacks or that has no frames, or a period that is not positive.
  bool PlayAnimation(std::string_view pName, ClipAction actionAfter = nullptr, bool backToFirstFrame = false,
                     bool infinite = false, int times = 1, float delayBetweenFrames = 0.03f,
                     int frameForAction = 0, ClipAction actionFrame = nullptr, int frameForSecondAction = 0,
                     ClipAction secondActionFrame = nullptr, ClipAction actionStartCycle = nullptr);
  // A new period for the playing sequence; the next tick comes at once. Ignored when idle.
  void ChangeDelayBetweenFrames(float pNewDelay);
  // Stops the timer (no callbacks run) and, when the sequence was started with the
  // back-to-first-frame option and has not finished, shows the rest pose.
  void StopAnimation();
  // Poses the clip on one frame without starting or stopping anything. False (logged) for a
  // sequence the clip lacks or a frame outside it.
  bool SetConcreteFrame(std::string_view nameAnimation, int frameNum);
  // Frames of a sequence; 0 (logged) for a sequence the clip lacks.
  int GetFrameCountOfAnimation(std::string_view nameAnimation) const;
  void UseAlphaChangingInAnimation(bool pUseAlpha) { useAlphaChanging = pUseAlpha; }

  // The frame step the timer runs: shows the next frame, then runs cycle end and frame actions.
  void AnimationTick();
  // The period of the sequence playing (or played) last.
  float delayBetweenFrames() const { return delay_; }
  const std::shared_ptr<const MovieClipData>& clip() const { return clip_; }

  void Start() override;

 private:
  const SequenceData* FindSequence(std::string_view name, const char* action) const;
  void ShowFrame(const FrameData& frame);
  void ShowRestPose();
  void CycleEnd();
  void StartTimer();
  // Runs a stored callback from a moved-out copy, so that it may replace itself (by starting
  // another sequence) while it runs; it is put back unless a new sequence was started.
  void RunAction(ClipAction& slot);

  std::shared_ptr<const MovieClipData> clip_;
  bool isPlaying_ = false;
  bool ready_ = false;
  float delay_ = 0.03f;
  uint32_t playSerial_ = 0;
};

}  // namespace game
