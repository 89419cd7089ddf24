#pragma once
// Lightning over a level: now and then one of the bolts under the LightningThunderController
// flashes and a thunder clap follows, in whole seconds between strikes, until the level is won.
#include <vector>

#include "engine/audio/sound_clip.h"
#include "engine/audio/sound_source.h"
#include "engine/scene/handle.h"
#include "game/animation/movie_clip_base.h"


namespace game {

class LightningController : public MovieClipBase {
 public:
  static constexpr const char* kSequence = "onlyOneAnimation";

  void Start() override;
  // One flash, back to the dark rest pose at the end.
  void Strike();

 private:
  void SetUp();
  bool _set = false;
};

class LightningThunderController : public eng::Component {
 public:
  int frequencyMin = 5;   // whole seconds between strikes: frequencyMin … frequencyMax − 1
  int frequencyMax = 14;
  eng::Handle<eng::SoundSource> lightningAS;
  std::vector<eng::SoundClipRef> audioClips;  // thunder

  std::vector<eng::Handle<LightningController>> _lightningsArray;

  void Start() override;
  void Strike();

 private:
  void ScheduleStrike();
};

}  // namespace game
