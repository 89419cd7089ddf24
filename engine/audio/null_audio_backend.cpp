/*
 * Simulates playback by arithmetic on a clock, with no thread or timer behind it. A voice or
 * stream stores its progress at a time stamp, and a call that depends on that progress first
 * brings it up to now, through Advance for voices and Fold for streams. Const queries do this too,
 * which is why both maps are mutable. An ended voice stays in its map, reported as stopped, until
 * Stop or Update erases it.
 */
#include "engine/audio/null_audio_backend.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/engine.h"

namespace eng {

namespace {
// Frame times add up in binary fractions: 30 frames of 1/60 s may come a hair short of 0.5 s.
constexpr double kEndSlack = 1e-9;
}  // namespace

std::string_view AudioRecordKindName(AudioRecord::Kind kind) {
  switch (kind) {
    case AudioRecord::Kind::Play: return "play";
    case AudioRecord::Kind::Stop: return "stop";
    case AudioRecord::Kind::Pause: return "pause";
    case AudioRecord::Kind::Resume: return "resume";
  }
  return "?";
}

NullAudioBackend::NullAudioBackend(std::function<double()> now) : now_(std::move(now)) {}

double NullAudioBackend::Now() const {
  // With neither a clock nor an engine the time stays 0, so positions do not move.
  if (now_) return now_();
  Engine* e = Engine::TryGet();
  return e ? e->time().realtime : 0.0;
}

// Adds the elapsed time times the pitch: 0.5 s at pitch 2 moves the position 1 s. The stamp moves
// even while paused, so paused time is never counted later. Once ended is set, nothing here clears
// it.
bool NullAudioBackend::Advance(Voice& v, double now) const {
  if (v.ended) return false;
  if (!v.paused && now > v.stamp) v.position += (now - v.stamp) * v.params.pitch;
  v.stamp = now;
  // An empty clip ends at once, looping or not; this also keeps a zero length out of fmod.
  if (v.length <= 0) {
    v.ended = true;
  } else if (v.position + kEndSlack >= v.length) {
    // A 2 s loop at position 5 wraps to about 1. The slack is added here as well, so a position a
    // hair short of the end wraps to the start.
    if (v.params.loop) v.position = std::fmod(v.position + kEndSlack, v.length);
    else v.ended = true;
  }
  if (v.ended) v.position = 0;
  return !v.ended;
}

void NullAudioBackend::Record(AudioRecord::Kind kind, VoiceId id, const Voice& v) {
  // Dropping 10000 old records at once, when 20000 are held, spares moving the whole vector on
  // each further call.
  if (records_.size() >= kMaxRecords) records_.erase(records_.begin(), records_.begin() + kMaxRecords / 2);
  AudioRecord r;
  r.kind = kind;
  r.voice = id;
  r.clip = v.clip ? v.clip->name() : std::string();
  r.source = v.label.source;
  r.group = v.label.group;
  r.volume = v.label.volume;
  r.gain = v.params.gain;
  r.pitch = v.params.pitch;
  r.loop = v.params.loop;
  r.realtime = Now();
  records_.push_back(std::move(r));
}

VoiceId NullAudioBackend::Play(const SoundClipRef& clip, const VoiceParams& params, const VoiceLabel& label,
                               double offsetSeconds) {
  // Ids start at 1, so 0 matches no voice in later calls.
  if (!clip) return 0;
  VoiceId id = nextVoice_++;
  Voice v;
  v.clip = clip;
  v.params = params;
  v.label = label;
  v.length = clip->length();
  v.position = std::clamp(offsetSeconds, 0.0, v.length);
  v.stamp = Now();
  // Recorded before Advance, so an empty clip or a start at the very end still leaves a play
  // record. Advance then adds no time and only settles whether the voice has ended or wraps.
  Record(AudioRecord::Kind::Play, id, v);
  Advance(v, v.stamp);
  voices_.emplace(id, std::move(v));
  return id;
}

void NullAudioBackend::Stop(VoiceId voice) {
  auto it = voices_.find(voice);
  if (it == voices_.end()) return;
  // A voice that had already ended by itself leaves no stop record.
  if (Advance(it->second, Now())) Record(AudioRecord::Kind::Stop, voice, it->second);
  voices_.erase(it);
}

void NullAudioBackend::Pause(VoiceId voice) {
  auto it = voices_.find(voice);
  if (it == voices_.end() || !Advance(it->second, Now()) || it->second.paused) return;
  it->second.paused = true;
  Record(AudioRecord::Kind::Pause, voice, it->second);
}

void NullAudioBackend::Resume(VoiceId voice) {
  auto it = voices_.find(voice);
  // Advance runs while the voice is still paused, which moves the stamp over the pause: paused at
  // 3 s and resumed at 8 s, it counts on from 8.
  if (it == voices_.end() || !Advance(it->second, Now()) || !it->second.paused) return;
  it->second.paused = false;
  Record(AudioRecord::Kind::Resume, voice, it->second);
}

void NullAudioBackend::SetParams(VoiceId voice, const VoiceParams& params) {
  auto it = voices_.find(voice);
  if (it == voices_.end()) return;
  // The position so far was made at the old pitch.
  Advance(it->second, Now());
  it->second.params = params;
}

void NullAudioBackend::Seek(VoiceId voice, double seconds) {
  auto it = voices_.find(voice);
  if (it == voices_.end() || !Advance(it->second, Now())) return;
  it->second.position = std::clamp(seconds, 0.0, it->second.length);
  // No time has passed since the stamp; this ends a voice sent to its end, or wraps a looping one.
  Advance(it->second, it->second.stamp);
}

VoiceState NullAudioBackend::State(VoiceId voice) const {
  auto it = voices_.find(voice);
  if (it == voices_.end() || !Advance(it->second, Now())) return VoiceState::Stopped;
  return it->second.paused ? VoiceState::Paused : VoiceState::Playing;
}

double NullAudioBackend::Position(VoiceId voice) const {
  auto it = voices_.find(voice);
  if (it == voices_.end() || !Advance(it->second, Now())) return 0;
  return it->second.position;
}

// The pointer holds until Stop or Update erases the voice.
const VoiceParams* NullAudioBackend::ParamsOf(VoiceId voice) const {
  auto it = voices_.find(voice);
  return it == voices_.end() ? nullptr : &it->second.params;
}

size_t NullAudioBackend::liveVoices() const {
  double now = Now();
  return static_cast<size_t>(std::count_if(voices_.begin(), voices_.end(), [&](auto& p) { return Advance(p.second, now); }));
}

std::vector<AudioRecord> NullAudioBackend::RecordsOf(AudioRecord::Kind kind, std::string_view clip) const {
  std::vector<AudioRecord> out;
  for (const auto& r : records_)
    if (r.kind == kind && (clip.empty() || r.clip == clip)) out.push_back(r);
  return out;
}

void NullAudioBackend::Fold(Stream& s, double now) const {
  // Hearing stops at what was queued: with 1.0 s queued and 0.8 s heard, 0.5 s later gives 1.0,
  // and the spare 0.3 s is dropped.
  if (!s.paused && now > s.stamp) s.heard = std::min(s.queued, s.heard + (now - s.stamp));
  s.stamp = now;
}

StreamId NullAudioBackend::OpenStream(int channels, int rate, const VoiceLabel& label) {
  StreamId id = nextStream_++;
  Stream s;
  s.channels = std::max(1, channels);
  s.rate = std::max(1, rate);
  s.stamp = Now();
  streams_.emplace(id, s);
  return id;
}

void NullAudioBackend::QueueStream(StreamId stream, const int16_t* samples, size_t frames) {
  auto it = streams_.find(stream);
  if (it == streams_.end()) return;
  // Fold comes before the addition, or time spent dry would count as hearing the new sound.
  Fold(it->second, Now());
  it->second.queued += static_cast<double>(frames) / it->second.rate;
}

double NullAudioBackend::StreamQueuedSeconds(StreamId stream) const {
  auto it = streams_.find(stream);
  if (it == streams_.end()) return 0;
  Fold(it->second, Now());
  return it->second.queued - it->second.heard;
}

double NullAudioBackend::StreamPlayedSeconds(StreamId stream) const {
  auto it = streams_.find(stream);
  if (it == streams_.end()) return 0;
  Fold(it->second, Now());
  return it->second.heard;
}

void NullAudioBackend::SetStreamGain(StreamId stream, float gain) {
  if (auto it = streams_.find(stream); it != streams_.end()) it->second.gain = gain;
}

float NullAudioBackend::StreamGain(StreamId stream) const {
  auto it = streams_.find(stream);
  return it == streams_.end() ? 0.0f : it->second.gain;
}

void NullAudioBackend::PauseStream(StreamId stream, bool paused) {
  auto it = streams_.find(stream);
  if (it == streams_.end()) return;
  Fold(it->second, Now());
  it->second.paused = paused;
}

void NullAudioBackend::CloseStream(StreamId stream) { streams_.erase(stream); }

void NullAudioBackend::Update() {
  double now = Now();
  for (auto it = voices_.begin(); it != voices_.end();) {
    if (Advance(it->second, now)) ++it;
    else it = voices_.erase(it);
  }
}

}  // namespace eng
