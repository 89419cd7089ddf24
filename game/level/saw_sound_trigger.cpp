/*
 * Hides its editing sprite, then plays a sound whenever the one collider it listens for enters,
 * with the volume taken from that body's speed at the moment of entry.
 */
#include "game/level/saw_sound_trigger.h"

#include <algorithm>

#include "engine/audio/sound_source.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/reflection.h"
#include "game/level/level_controller.h"

namespace game {

TC_REGISTER_COMPONENT(SawSoundTrigger) {
  using T = SawSoundTrigger;
  t.Field("maxSpeed", &T::maxSpeed)
      .Field("whoNeedToListen", &T::whoNeedToListen)
      .Field("skipFirstEnter", &T::skipFirstEnter)
      .Field("spriteRenderer", &T::spriteRenderer)
      .Field("sawSoundTriggerAS", &T::sawSoundTriggerAS)
      .Field("maxVolume", &T::maxVolume);
}

void SawSoundTrigger::Start() {
  if (!spriteRenderer) spriteRenderer = eng::Handle<eng::SpriteRenderer>(GetComponent<eng::SpriteRenderer>());
  if (eng::SpriteRenderer* sprite = spriteRenderer.Get()) sprite->SetEnabled(false);
  if (eng::Collider* saw = whoNeedToListen.Get())
    whoNeedToListenRigidBody = eng::Handle<eng::RigidBody>(saw->attachedRigidbody());
}

void SawSoundTrigger::OnTriggerEnter(eng::Collider& other) {
  // Compared by identity, so another collider of the same body does not count.
  if (&other != whoNeedToListen.Get()) return;
  LevelController* level = LevelController::levelController.Get();
  if (!level || level->isSunriseStarted) return;
  if (skipFirstEnter) {
    skipFirstEnter = false;
    return;
  }
  eng::SoundSource* source = sawSoundTriggerAS.Get();
  // A whine still sounding is not restarted, and maxSpeed has to be positive because the volume is
  // divided by it.
  if (!source || source->isPlaying() || !(maxSpeed > 0)) return;
  // Tries again here if Start found no body.
  if (!whoNeedToListenRigidBody) whoNeedToListenRigidBody = eng::Handle<eng::RigidBody>(other.attachedRigidbody());
  eng::RigidBody* body = whoNeedToListenRigidBody.Get();
  const float speed = body ? body->velocity().Length() : 0;
  // Linear up to maxSpeed: with the defaults, speed 4 gives 0.4 and speed 25 is capped at 1.
  // Without a body the volume is 0.
  source->volume = std::min(speed, maxSpeed) * maxVolume / maxSpeed;
  source->Play();
}

}  // namespace game
