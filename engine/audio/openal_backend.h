#pragma once
// Sound through OpenAL Soft: one AL source per playing voice (from a pool), one AL buffer per
// clip (made at its first play or preload, freed once the clip is gone), and queued buffers for
// streams. Every call happens on the main thread. Sources are head-relative at the listener, so
// the game's 2D sound is never panned or attenuated by distance.
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio_backend.h"

#include <AL/alc.h>

namespace eng {

class OpenAlBackend final : public AudioBackend {
 public:
  // The default sound device, or null (with `error` set) when none opens.
  static std::unique_ptr<OpenAlBackend> Open(std::string* error = nullptr);
  // A device that plays into memory instead of speakers (Render), at `rate` Hz in stereo.
  static std::unique_ptr<OpenAlBackend> OpenLoopback(int rate, std::string* error = nullptr);
  ~OpenAlBackend() override;

  std::string_view name() const override { return "openal"; }
  VoiceId Play(const SoundClipRef& clip, const VoiceParams& params, const VoiceLabel& label, double offsetSeconds) override;
  void Stop(VoiceId voice) override;
  void Pause(VoiceId voice) override;
  void Resume(VoiceId voice) override;
  void SetParams(VoiceId voice, const VoiceParams& params) override;
  void Seek(VoiceId voice, double seconds) override;
  VoiceState State(VoiceId voice) const override;
  double Position(VoiceId voice) const override;
  bool wantsSamples() const override { return true; }
  void Prepare(const SoundClipRef& clip) override;

  StreamId OpenStream(int channels, int rate, const VoiceLabel& label) override;
  void QueueStream(StreamId stream, const int16_t* samples, size_t frames) override;
  double StreamQueuedSeconds(StreamId stream) const override;
  double StreamPlayedSeconds(StreamId stream) const override;
  void SetStreamGain(StreamId stream, float gain) override;
  void PauseStream(StreamId stream, bool paused) override;
  void CloseStream(StreamId stream) override;

  void Update() override;

  // Loopback devices only: mixes `frames` stereo frames of what plays into `out`.
  bool Render(int16_t* out, int frames);
  const std::string& deviceName() const { return deviceName_; }
  size_t bufferCount() const { return buffers_.size(); }

 private:
  OpenAlBackend() = default;
  bool Start(ALCdevice* device, const int* attributes, std::string* error);
  unsigned BufferFor(const SoundClipRef& clip);
  unsigned TakeSource();
  void GiveBack(unsigned source);
  void Apply(unsigned source, const VoiceParams& params);
  void CheckError(const char* what);

  struct Buffer {
    std::weak_ptr<SoundClip> clip;
    unsigned id = 0;
  };
  struct Voice {
    unsigned source = 0;
    SoundClipRef clip;
    VoiceParams params;
  };
  struct Stream {
    unsigned source = 0;
    int channels = 1;
    int rate = 1;
    std::deque<std::pair<unsigned, size_t>> queued;  // buffer, frames
    std::vector<unsigned> spare;
    double played = 0;  // seconds in buffers already done
    bool paused = false;
  };
  double StreamOffset(const Stream& s) const;
  void ReclaimStreamBuffers(Stream& s);

  ALCdevice* device_ = nullptr;
  ALCcontext* context_ = nullptr;
  bool loopback_ = false;
  std::string deviceName_;
  std::unordered_map<uint64_t, Buffer> buffers_;  // by clip id
  std::unordered_map<VoiceId, Voice> voices_;
  std::unordered_map<StreamId, Stream> streams_;
  std::vector<unsigned> freeSources_;
  size_t sourceCount_ = 0;
  VoiceId nextVoice_ = 1;
  StreamId nextStream_ = 1;
  bool warnedNoSource_ = false;
  bool warnedError_ = false;
};

}  // namespace eng
