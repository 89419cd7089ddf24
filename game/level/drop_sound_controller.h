#pragma once
// The landing sound of a physical object: a knock, a thud or a squash, louder the harder it
// lands. Objects placed in a level stay quiet while the level settles at its start.
#include <vector>

#include "engine/audio/sound_clip.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace eng {
class SoundSource;
}

namespace game {

class DropSoundController : public eng::Component {
 public:
  static constexpr float kSettlingTime = 1.5f;  // the quiet start of objects placed in the level

  float minimumSoundVelocity = 0.3f;  // slower landings make no sound
  float pauseBetweenSound = 0.1f;
  float maximumSoundVelocity = 12;    // landings this fast play at full volume
  // Stay quiet for the settling time (cleared for fired bombs and monsters thrown out of boxes).
  bool preventArrangeSound = true;
  bool dropSoundEnabled = true;
  eng::Handle<eng::SoundSource> dropAS;
  std::vector<eng::SoundClipRef> dropSounds;
  float maximumVolume = 1;  // the source's volume at start
  bool canDropSound = false;

  void Start() override;
  void OnCollisionEnter(const eng::Collision& collision) override;

 private:
  void _AllowSound() { canDropSound = true; }
};

}  // namespace game
