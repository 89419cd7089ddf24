/*
 * Plays and stops a machine's sound on request, and also stops it on the level-completed
 * notification, for which it is registered from Awake until OnDestroy.
 */
#include "game/level/loop_sound_script.h"

#include "engine/audio/sound_source.h"
#include "engine/scene/reflection.h"
#include "game/core/constants.h"
#include "game/core/notification_center.h"

namespace game {

TC_REGISTER_COMPONENT(LoopSoundScript) {
  t.Field("audioSourceLoop", &LoopSoundScript::audioSourceLoop)
      .Method("StartLoop", &LoopSoundScript::StartLoop)
      .Method("StopLoop", &LoopSoundScript::StopLoop);
}

void LoopSoundScript::Awake() {
  NotificationCenter::getI().addCallback(Constants::LEVEL_COMPLETED_NOTIFY, Callback::Of(this, &LoopSoundScript::StopByNotify));
  _listening = true;
}

void LoopSoundScript::OnDestroy() {
  // Removal must name the same notification and method as Awake did, or the centre would keep a
  // callback to a destroyed component. The flag skips it if Awake never ran.
  if (_listening)
    NotificationCenter::getI().removeCallback(Constants::LEVEL_COMPLETED_NOTIFY, Callback::Of(this, &LoopSoundScript::StopByNotify));
  _listening = false;
}

void LoopSoundScript::StartLoop() {
  eng::SoundSource* source = audioSourceLoop.Get();
  if (source && source->clip) source->Play();
}

void LoopSoundScript::StopLoop() {
  eng::SoundSource* source = audioSourceLoop.Get();
  if (source && source->clip) source->Stop();
}

void LoopSoundScript::StopByNotify(eng::SceneObject*) { StopLoop(); }

}  // namespace game
