#pragma once
// A grinder: a monster that falls into its trigger (MechanismTrigger) is swallowed whole; the
// machine churns, spits out remains (MechanismBulkController) and crunches.
#include <vector>

#include "engine/audio/sound_clip.h"
#include "engine/base/math.h"
#include "engine/scene/field_codec.h"
#include "engine/scene/handle.h"
#include "game/animation/movie_clip_base.h"

namespace eng {
class Collider;
class SoundSource;
}  // namespace eng

namespace game {

class MonstrController;

class MechanismController : public MovieClipBase {
 public:
  static constexpr float kRemainsDelay = 0.05f;

  eng::TemplateRef bulkTemplate;
  eng::Handle<eng::SoundSource> bulkAS;
  std::vector<eng::SoundClipRef> bulkAudioClips;
  eng::Handle<eng::SoundSource> sawAS;
  eng::Handle<eng::SoundSource> exitBonesAS;
  eng::Vec3 _bulkPosition;
  bool _killAnimationIsPlaying = false;
  int eaten = 0;  // monsters swallowed

  void MonstrInMeahcnism(MonstrController* __monstr);

  void Start() override;

 private:
  void _KillAnimationEnded() { _killAnimationIsPlaying = false; }
  void _Remains();
  bool _set = false;
  void SetUp();
};

class MechanismBulkController : public MovieClipBase {
 public:
  void Init();
  void Start() override {}
};

class MechanismTrigger : public eng::Component {
 public:
  eng::Handle<MechanismController> mechanismController;
  void OnTriggerEnter(eng::Collider& other) override;
};

}  // namespace game
