/*
 * Turns a source's fields into voices on the mixer's backend and keeps the two in step. Play and
 * PlayOneShot start voices, note their ids and register the source with the mixer. Sync then
 * pushes changed parameters and drops finished voices. The main clip has a single voice in
 * `voice_`, paired with `playing_`, while one-shots pile up in `oneShots_`, and `paused_` covers
 * them all. Except when starting a sound, the code asks for the mixer with TryGet and copes with
 * there being none.
 */
#include "engine/audio/sound_source.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/mixer.h"
#include "engine/base/log.h"
#include "engine/scene/reflection.h"

namespace eng {

TC_REGISTER_COMPONENT(SoundSource) {
  t.Field("clip", &SoundSource::clip)
      .Field("volume", &SoundSource::volume)
      .Field("pitch", &SoundSource::pitch)
      .Field("loop", &SoundSource::loop)
      .Field("mute", &SoundSource::mute)
      .Field("playOnAwake", &SoundSource::playOnAwake)
      .Field("group", &SoundSource::group)
      .Method("Play", &SoundSource::Play)
      .Method("Stop", &SoundSource::Stop)
      .Method("Pause", &SoundSource::Pause)
      .Method("UnPause", &SoundSource::UnPause);
}

namespace {
// Devices take no pitch of 0 or below; a source set that low plays as slowly as it can.
constexpr float kMinPitch = 0.01f;
constexpr float kMaxPitch = 16.0f;

float UnitRange(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }
}  // namespace

// The mixer was given a raw `this`, so the source must unregister before its memory goes.
SoundSource::~SoundSource() {
  if (Mixer* mixer = Mixer::TryGet()) {
    StopVoices(*mixer);
    mixer->Unregister(this);
  }
}

// Volume 0.5 at scale 0.5 in a group of gain 0.8 gives gain 0.2. Pitch 0 becomes 0.01 and 20
// becomes 16, while a NaN or infinite pitch plays at normal speed.
VoiceParams SoundSource::ParamsFor(float scale, bool looping) const {
  VoiceParams p;
  Mixer* mixer = Mixer::TryGet();
  float groupGain = mixer ? mixer->GroupGain(group) : 1.0f;
  p.gain = mute ? 0.0f : UnitRange(volume) * UnitRange(scale) * groupGain;
  p.pitch = std::isfinite(pitch) ? std::clamp(pitch, kMinPitch, kMaxPitch) : 1.0f;
  p.loop = looping;
  return p;
}

// The label's volume leaves out mute and the group's gain, so it differs from the gain in
// ParamsFor.
VoiceLabel SoundSource::LabelFor(float scale) const {
  return VoiceLabel{name(), group, UnitRange(volume) * UnitRange(scale)};
}

float SoundSource::effectiveGain() const { return ParamsFor(1, loop).gain; }

void SoundSource::EnsureRegistered(Mixer& mixer) { mixer.Register(this); }

void SoundSource::Play() {
  if (!clip) return;
  if (!isActiveAndEnabled()) {
    Log::Debug("sound source on \"", name(), "\" is inactive: \"", clip->name(), "\" not played");
    return;
  }
  Mixer& mixer = Mixer::Get();
  AudioBackend& backend = mixer.backend();
  // The old voices must be stopped before `voice_` and the list are overwritten, since their ids
  // are kept nowhere else.
  if (voice_) backend.Stop(voice_);
  for (const auto& shot : oneShots_) backend.Stop(shot.voice);
  oneShots_.clear();
  // Remembered so that Sync sends parameters again only once they differ from these.
  sent_ = ParamsFor(1, loop);
  voice_ = backend.Play(clip, sent_, LabelFor(1), startAt_);
  // A voice id of 0 means nothing was started, and then no clip counts as playing.
  playing_ = voice_ ? clip : nullptr;
  // A time set beforehand serves one Play only; the next starts at 0 again.
  startAt_ = 0;
  paused_ = false;
  EnsureRegistered(mixer);
}

void SoundSource::PlayOneShot(const SoundClipRef& oneShot, float volumeScale) {
  if (!oneShot) return;
  if (!isActiveAndEnabled()) {
    Log::Debug("sound source on \"", name(), "\" is inactive: one-shot \"", oneShot->name(), "\" not played");
    return;
  }
  Mixer& mixer = Mixer::Get();
  VoiceId v = mixer.backend().Play(oneShot, ParamsFor(volumeScale, false), LabelFor(volumeScale), 0);
  if (!v) return;
  // A one-shot started on a paused source waits with the others until UnPause resumes them
  // together.
  if (paused_) mixer.backend().Pause(v);
  oneShots_.push_back({v, volumeScale});
  EnsureRegistered(mixer);
}

// Leaves `startAt_` alone; Stop and OnDisable reset it themselves.
void SoundSource::StopVoices(Mixer& mixer) {
  AudioBackend& backend = mixer.backend();
  if (voice_) backend.Stop(voice_);
  for (const auto& shot : oneShots_) backend.Stop(shot.voice);
  voice_ = 0;
  playing_.reset();
  oneShots_.clear();
  paused_ = false;
}

// Makes no Stop calls, as the ids belong to a backend that is no longer there.
void SoundSource::ForgetVoices() {
  voice_ = 0;
  playing_.reset();
  oneShots_.clear();
  paused_ = false;
  registered_ = false;
}

void SoundSource::Stop() {
  startAt_ = 0;
  if (Mixer* mixer = Mixer::TryGet()) StopVoices(*mixer);
}

// With nothing to hold, `paused_` stays false, so a source without voices never reports itself
// paused.
void SoundSource::Pause() {
  Mixer* mixer = Mixer::TryGet();
  if (!mixer || paused_ || (!voice_ && oneShots_.empty())) return;
  if (voice_) mixer->backend().Pause(voice_);
  for (const auto& shot : oneShots_) mixer->backend().Pause(shot.voice);
  paused_ = true;
}

void SoundSource::UnPause() {
  Mixer* mixer = Mixer::TryGet();
  if (!mixer || !paused_) return;
  if (voice_) mixer->backend().Resume(voice_);
  for (const auto& shot : oneShots_) mixer->backend().Resume(shot.voice);
  paused_ = false;
}

bool SoundSource::isPlaying() const {
  Mixer* mixer = Mixer::TryGet();
  if (!mixer || paused_) return false;
  const AudioBackend& backend = mixer->backend();
  // Once `clip` is replaced, the old voice no longer counts, even before Sync stops it.
  if (voice_ && playing_ == clip && backend.State(voice_) == VoiceState::Playing) return true;
  return std::any_of(oneShots_.begin(), oneShots_.end(),
                     [&](const OneShot& s) { return backend.State(s.voice) == VoiceState::Playing; });
}

float SoundSource::time() const {
  Mixer* mixer = Mixer::TryGet();
  if (!mixer || !voice_ || playing_ != clip) return startAt_;
  return static_cast<float>(mixer->backend().Position(voice_));
}

// A voice not yet stopped is moved in place. Otherwise the time waits in `startAt_` for the next
// Play. Negative times become 0, and NaN or infinity changes nothing.
void SoundSource::SetTime(float seconds) {
  if (!std::isfinite(seconds)) return;
  seconds = std::max(0.0f, seconds);
  Mixer* mixer = Mixer::TryGet();
  if (mixer && voice_ && playing_ == clip && mixer->backend().State(voice_) != VoiceState::Stopped) {
    mixer->backend().Seek(voice_, seconds);
    return;
  }
  startAt_ = seconds;
}

bool SoundSource::Sync(Mixer& mixer) {
  AudioBackend& backend = mixer.backend();
  if (voice_) {
    if (playing_ != clip || backend.State(voice_) == VoiceState::Stopped) {
      // A new clip was put in while the old one played, or the clip has ended.
      backend.Stop(voice_);
      voice_ = 0;
      playing_.reset();
    } else {
      VoiceParams p = ParamsFor(1, loop);
      if (!(p == sent_)) {
        backend.SetParams(voice_, p);
        sent_ = p;
      }
    }
  }
  // Finished one-shots go first, so the loop below sends parameters only to those left.
  std::erase_if(oneShots_, [&](const OneShot& s) { return backend.State(s.voice) == VoiceState::Stopped; });
  for (const auto& shot : oneShots_) backend.SetParams(shot.voice, ParamsFor(shot.scale, false));
  // Without this, a source whose voices are all gone would stay paused, and Pause would return
  // early on its next sound.
  if (!voice_ && oneShots_.empty()) paused_ = false;
  return voice_ || !oneShots_.empty();
}

void SoundSource::OnEnable() {
  if (playOnAwake && clip) Play();
}

void SoundSource::OnDisable() {
  // A time set before disabling must not carry over to a Play after the source is enabled again.
  startAt_ = 0;
  if (Mixer* mixer = Mixer::TryGet()) {
    StopVoices(*mixer);
    mixer->Unregister(this);
  }
}

}  // namespace eng
