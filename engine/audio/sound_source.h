#pragma once
// A sound source on a scene object: plays its clip (and any number of one-shots over it) into
// one mixer group. What is heard is volume × the group's volume in the active snapshot × (mute ? 0 : 1).
//
// Sources stop when their object is deactivated or destroyed (a paused source stops too; Pause
// keeps the position only while the object stays active). A source plays only while its object
// is active and it is enabled. Changing `clip` while it plays stops the old clip at the end of
// the frame; Play() starts the new one. Volume, pitch, mute and loop may change at any time and
// are heard from the end of the frame.
//
// Scene fields: "clip" ({"clip": "sounds/name"}), "volume" (0 … 1), "pitch" (playback speed,
// 1 normal), "loop", "mute", "playOnAwake" (play whenever the object becomes active; off unless
// set), "group" ("Music", "UI" or "Game"; default "Game").
#include <vector>

#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_group.h"
#include "engine/audio/sound_clip.h"
#include "engine/scene/component.h"

namespace eng {

class Mixer;

class SoundSource : public Component {
 public:
  SoundClipRef clip;
  float volume = 1;
  float pitch = 1;
  bool loop = false;
  bool mute = false;
  bool playOnAwake = false;
  AudioGroup group = AudioGroup::Game;

  ~SoundSource() override;

  // Plays the clip from the start (or from a time set while stopped), cutting off the clip it was
  // playing. Nothing happens without a clip or while the source is inactive.
  void Play();
  // Stops the clip and every one-shot.
  void Stop();
  // Holds the clip and the one-shots where they are; UnPause goes on from there.
  void Pause();
  void UnPause();
  // True while the clip or a one-shot plays (false when paused, and once a clip that does not
  // loop has reached its end).
  bool isPlaying() const;
  bool isPaused() const { return paused_; }
  // Plays `oneShot` once over whatever the source plays, at volume × volumeScale; it follows the
  // source's volume, pitch and mute, never loops, and leaves `clip` alone.
  void PlayOneShot(const SoundClipRef& oneShot, float volumeScale = 1);

  // Seconds into the playing clip; setting it while stopped starts the next Play there.
  float time() const;
  void SetTime(float seconds);

  // What is heard of the clip now: volume × group volume × (mute ? 0 : 1).
  float effectiveGain() const;
  VoiceId voice() const { return voice_; }

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class Mixer;
  struct OneShot {
    VoiceId voice = 0;
    float scale = 1;
  };
  VoiceParams ParamsFor(float scale, bool looping) const;
  VoiceLabel LabelFor(float scale) const;
  // Pushes the current volume, pitch and loop to the backend and forgets finished voices.
  // Returns whether anything still sounds (or waits, paused).
  bool Sync(Mixer& mixer);
  // The backend was swapped: every voice is gone.
  void ForgetVoices();
  void StopVoices(Mixer& mixer);
  void EnsureRegistered(Mixer& mixer);

  VoiceId voice_ = 0;
  SoundClipRef playing_;  // the clip on voice_
  VoiceParams sent_;      // what voice_ last got
  std::vector<OneShot> oneShots_;
  float startAt_ = 0;     // time set while stopped
  bool paused_ = false;
  bool registered_ = false;
};

}  // namespace eng
