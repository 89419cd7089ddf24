#pragma once
// Where sound goes: a sound device (OpenAL) or nowhere (the null backend, which keeps play
// positions by the engine's real time and records what was played). The mixer and the sources
// talk to the backend only through this interface, on the main thread.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/audio/audio_group.h"
#include "engine/audio/sound_clip.h"

namespace eng {

// A playing clip. 0 names nothing.
using VoiceId = uint32_t;
// A stream of sound made while it plays (a film's sound track). 0 names nothing.
using StreamId = uint32_t;

enum class VoiceState { Stopped, Playing, Paused };

struct VoiceParams {
  float gain = 1;   // what is heard: volume × group volume × (muted ? 0 : 1)
  float pitch = 1;  // playback speed; 2 is an octave up and twice as fast
  bool loop = false;
  bool operator==(const VoiceParams&) const = default;
};

// Who plays a voice, for records and reports.
struct VoiceLabel {
  std::string source;  // the playing object's name
  AudioGroup group = AudioGroup::Game;
  float volume = 1;    // the source's own volume (times a one-shot's scale)
};

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual std::string_view name() const = 0;

  // Starts `clip` `offsetSeconds` into it on a new voice. Returns 0 when no voice is free.
  virtual VoiceId Play(const SoundClipRef& clip, const VoiceParams& params, const VoiceLabel& label,
                       double offsetSeconds = 0) = 0;
  virtual void Stop(VoiceId voice) = 0;
  virtual void Pause(VoiceId voice) = 0;
  virtual void Resume(VoiceId voice) = 0;
  virtual void SetParams(VoiceId voice, const VoiceParams& params) = 0;
  virtual void Seek(VoiceId voice, double seconds) = 0;
  // A voice that reached the end of its clip (and does not loop) reads Stopped.
  virtual VoiceState State(VoiceId voice) const = 0;
  // Seconds into the clip; 0 once stopped.
  virtual double Position(VoiceId voice) const = 0;
  // Hands a clip's samples to the device ahead of its first play.
  virtual void Prepare(const SoundClipRef& clip) {}
  // True when playing a clip needs its decoded samples (a real device); the null backend only
  // needs lengths.
  virtual bool wantsSamples() const { return false; }

  virtual StreamId OpenStream(int channels, int rate, const VoiceLabel& label) = 0;
  // Appends interleaved 16-bit samples; a stream that ran dry starts again by itself.
  virtual void QueueStream(StreamId stream, const int16_t* samples, size_t frames) = 0;
  // Seconds of queued sound not yet heard.
  virtual double StreamQueuedSeconds(StreamId stream) const = 0;
  // Seconds of sound heard since the stream opened.
  virtual double StreamPlayedSeconds(StreamId stream) const = 0;
  virtual void SetStreamGain(StreamId stream, float gain) = 0;
  virtual void PauseStream(StreamId stream, bool paused) = 0;
  virtual void CloseStream(StreamId stream) = 0;

  // Once a frame: frees finished voices and the buffers of clips nothing uses any more.
  virtual void Update() = 0;
};

}  // namespace eng
