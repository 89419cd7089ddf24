#pragma once
// The blast of a bomb or a barrel. Its owner makes it in advance, parks it out of sight and
// inactive, and later moves it to where it goes off, shows it and calls Blow. On the fifth frame
// of its clip it posts "EXPLOSION_NOTIFY", explodes every actor within its radius that it can
// see (a ray from the centre reaches one of the actor's explosion points without meeting a
// wall) and pushes the loose ones away. Afterwards the picture is hidden and the object goes
// three seconds later, once its sound is over. Each explosion object is used once.
#include <vector>

#include "engine/audio/sound_clip.h"
#include "engine/scene/handle.h"
#include "game/animation/movie_clip_base.h"

namespace eng {
class SoundSource;
}

namespace game {

class ExplosionController : public MovieClipBase {
 public:
  float explosionRadius = 1.5f;
  float pushPower = 200;  // impulse per unit of distance from the centre
  std::vector<eng::SoundClipRef> explosionSounds;  // one is played per blast
  eng::Handle<eng::SoundSource> audioSource;
  bool blowing = false;  // set off already

  // Sets the clip up; owners call it once after creating the explosion, then park it.
  void InitExplosion();
  // Goes off where it stands; a second call does nothing.
  void Blow();

  // The blast (fifth frame of the clip).
  void _KillAround();
  // The clip has ended: hide it, and go once the sound is over.
  void _DestroyExplosionClip();

  static constexpr int kBlastFrame = 5;
  static constexpr float kLingerSeconds = 3;
};

}  // namespace game
