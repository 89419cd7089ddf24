/*
 * Plays a random landing sound with its volume scaled by impact speed. A single flag,
 * canDropSound, gates it: Start closes it for the opening quiet time, each sound closes it again
 * for the pause, and a timer reopens it.
 */
#include "game/level/drop_sound_controller.h"

#include <algorithm>

#include "engine/audio/sound_source.h"
#include "engine/base/rng.h"
#include "engine/physics/physics_types.h"
#include "engine/scene/reflection.h"

namespace game {

TC_REGISTER_COMPONENT(DropSoundController) {
  t.Field("minimumSoundVelocity", &DropSoundController::minimumSoundVelocity)
      .Field("pauseBetweenSound", &DropSoundController::pauseBetweenSound)
      .Field("maximumSoundVelocity", &DropSoundController::maximumSoundVelocity)
      .Field("preventArrangeSound", &DropSoundController::preventArrangeSound)
      .Field("dropSoundEnabled", &DropSoundController::dropSoundEnabled)
      .Field("dropAS", &DropSoundController::dropAS)
      .Field("dropSounds", &DropSoundController::dropSounds);
}

void DropSoundController::Start() {
  // Remembered once, because each landing overwrites the source's volume; scaling from that would
  // compound.
  if (eng::SoundSource* source = dropAS.Get()) maximumVolume = source->volume;
  canDropSound = false;
  Invoke("_AllowSound", preventArrangeSound ? kSettlingTime : pauseBetweenSound, [this] { _AllowSound(); });
}

void DropSoundController::OnCollisionEnter(const eng::Collision& collision) {
  eng::SoundSource* source = dropAS.Get();
  if (!source || !source->enabled() || !dropSoundEnabled || !canDropSound || dropSounds.empty()) return;
  float v = collision.relativeVelocity.Length();
  if (v <= minimumSoundVelocity) return;
  const eng::SoundClipRef& clip =
      dropSounds[eng::Rng::Global().RangeInt(0, static_cast<int>(dropSounds.size()), eng::Upper::Exclusive)];
  if (!clip) return;
  // With a starting volume of 0.8 and a maximum speed of 12, a landing at 6 plays at 0.4, and one
  // at 24 is capped at 1. A maximum speed of 0 means no scaling.
  float scale = maximumSoundVelocity > 0 ? v / maximumSoundVelocity : 1.0f;
  source->volume = std::clamp(maximumVolume * scale, 0.0f, 1.0f);
  source->clip = clip;
  source->Play();
  canDropSound = false;
  Invoke("_AllowSound", pauseBetweenSound, [this] { _AllowSound(); });
}

}  // namespace game
