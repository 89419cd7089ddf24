#pragma once
// The backend with no sound device: headless runs and tests. It keeps every voice's play
// position by the engine's real time (so a clip ends, and isPlaying turns false, exactly when it
// would on a device) and records every play, stop, pause and resume for tests and reports.
#include <functional>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio_backend.h"

namespace eng {

struct AudioRecord {
  enum class Kind { Play, Stop, Pause, Resume };
  Kind kind = Kind::Play;
  VoiceId voice = 0;
  std::string clip;    // the clip's name
  std::string source;  // the playing object's name
  AudioGroup group = AudioGroup::Game;
  float volume = 1;    // the source's own volume
  float gain = 1;      // what would be heard
  float pitch = 1;
  bool loop = false;
  double realtime = 0;  // the engine's real time of the call
};
std::string_view AudioRecordKindName(AudioRecord::Kind kind);

class NullAudioBackend final : public AudioBackend {
 public:
  // `now` gives real time in seconds; by default the running engine's real time.
  explicit NullAudioBackend(std::function<double()> now = {});

  std::string_view name() const override { return "null"; }
  VoiceId Play(const SoundClipRef& clip, const VoiceParams& params, const VoiceLabel& label, double offsetSeconds) override;
  void Stop(VoiceId voice) override;
  void Pause(VoiceId voice) override;
  void Resume(VoiceId voice) override;
  void SetParams(VoiceId voice, const VoiceParams& params) override;
  void Seek(VoiceId voice, double seconds) override;
  VoiceState State(VoiceId voice) const override;
  double Position(VoiceId voice) const override;

  StreamId OpenStream(int channels, int rate, const VoiceLabel& label) override;
  void QueueStream(StreamId stream, const int16_t* samples, size_t frames) override;
  double StreamQueuedSeconds(StreamId stream) const override;
  double StreamPlayedSeconds(StreamId stream) const override;
  void SetStreamGain(StreamId stream, float gain) override;
  void PauseStream(StreamId stream, bool paused) override;
  void CloseStream(StreamId stream) override;

  void Update() override;

  // The most recent records, oldest first (a long run keeps the last kMaxRecords).
  const std::vector<AudioRecord>& records() const { return records_; }
  void ClearRecords() { records_.clear(); }
  static constexpr size_t kMaxRecords = 20000;
  // The records of one kind, optionally for one clip name.
  std::vector<AudioRecord> RecordsOf(AudioRecord::Kind kind, std::string_view clip = {}) const;
  // The parameters a voice plays with now (its last SetParams).
  const VoiceParams* ParamsOf(VoiceId voice) const;
  size_t liveVoices() const;
  // What a stream's sound would sound like now: its gain, and whether it is paused.
  float StreamGain(StreamId stream) const;
  size_t openStreams() const { return streams_.size(); }

 private:
  struct Voice {
    SoundClipRef clip;
    VoiceParams params;
    VoiceLabel label;
    double length = 0;    // seconds
    double position = 0;  // seconds into the clip at `stamp`
    double stamp = 0;     // real time the position was taken
    bool paused = false;
    bool ended = false;
  };
  struct Stream {
    int rate = 1;
    int channels = 1;
    double queued = 0;  // seconds ever queued
    double heard = 0;   // seconds heard at `stamp`
    double stamp = 0;
    float gain = 1;
    bool paused = false;
  };
  // Brings the position up to now; false once a non-looping voice has ended.
  bool Advance(Voice& v, double now) const;
  void Fold(Stream& s, double now) const;
  void Record(AudioRecord::Kind kind, VoiceId id, const Voice& v);
  double Now() const;

  std::function<double()> now_;
  mutable std::unordered_map<VoiceId, Voice> voices_;
  mutable std::unordered_map<StreamId, Stream> streams_;
  std::vector<AudioRecord> records_;
  VoiceId nextVoice_ = 1;
  StreamId nextStream_ = 1;
};

}  // namespace eng
