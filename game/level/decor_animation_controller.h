#pragma once
// A decor clip of a level (a torch, a crow or an owl on a wall, a rag) that plays one of its
// animations now and then, or one for ever, with its sounds. It starts nothing new once the
// level is won, so the sunrise comes over a quiet scene.
#include <string>
#include <vector>

#include "engine/audio/sound_clip.h"
#include "engine/audio/sound_source.h"
#include "engine/base/math.h"
#include "engine/scene/field_codec.h"
#include "engine/scene/handle.h"
#include "game/animation/movie_clip_base.h"


namespace game {

enum class PositionInterval { NONE = 0, X = 1, Y = 2 };
TC_ENUM_NAMES(PositionInterval, {"NONE", PositionInterval::NONE}, {"X", PositionInterval::X}, {"Y", PositionInterval::Y})

class DecorAnimationController : public MovieClipBase {
 public:
  static constexpr const char* kEndlessSequence = "onlyOneAnimation";

  // ---- Set in the scene -----------------------------------------------------------------------
  float maxDelay = 15;            // the longest pause between animations, seconds
  int maxTimesPerAnimation = 4;   // cycles are drawn from 1 … this − 1
  int concreteTimes = 0;          // above 0: always this many cycles
  std::vector<std::string> animationNames;
  std::vector<eng::SoundClipRef> soundsOfAnimations;  // parallel to the names; may be shorter
  std::vector<bool> soundsRepeating;                  // that sound at every cycle instead of once
  bool infinite = false;
  bool useForInfiniteFirstSpecifiedAnimation = false;
  float maxPredelForRandomInfiniteAnimation = 0;
  bool needToSetToFirstFrameWnehStart = false;
  PositionInterval useInterval = PositionInterval::NONE;
  float intervalMin = 0;
  float intervalMax = 0;
  eng::Handle<eng::SoundSource> audioSourceDecor;

  // ---- State ----------------------------------------------------------------------------------
  int currentNumAnimation = 0;
  eng::Vec3 _initPosition{};

  void Start() override;
  void OnDestroy() override;
  // The first torch of a level plays its crackle for as long as the level runs.
  void PlayInfiniteSound();
  // Plays one of the names; what the random pauses call, and what a rag group asks of a rag.
  void PlayRandomAnimation();

 protected:
  // Set-up shared with the rags; false when the clip cannot play.
  bool SetUpDecor();
  // Starts `name` for `times` cycles with the sound rules of the animation at `index`; `after`
  // runs when it ends.
  void PlayCycles(int index, const std::string& name, int times, ClipAction after);
  void ScheduleNext(float minDelay, float maxDelay);
  // Whether new animations may start: a level runs and is not yet won.
  static bool LevelStillPlays();
  virtual bool listensToPause() const { return true; }

 private:
  void _PauseSound(eng::SceneObject*);
  void _StartEndless();
  void _AnimationEnded();
  bool SoundRepeats(int index) const;
  eng::SoundClipRef SoundOf(int index) const;
  bool _listening = false;
};

}  // namespace game
