/*
 * Drives one OpenAL context, created by Start for both a real device and a loopback one. Play
 * joins a clip's buffer to a pooled source, and the other voice calls act on that source by voice
 * id. Streams take sources from the same pool but own their buffers, which are reused as they
 * finish. Update has to be called regularly: it notices voices that ended by themselves, returns
 * their sources to the pool and frees buffers of clips that no longer exist.
 */
#include "engine/audio/openal_backend.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/base/log.h"

namespace eng {

namespace {

// OpenAL Soft mixes 256 sources; a few stay free for streams.
constexpr size_t kMaxSources = 248;
// Group volumes may boost a little above full.
constexpr float kMaxSourceGain = 10.0f;

// Loopback functions belong to an extension, so they are looked up at run time. No device exists
// yet at this point, hence the null device.
LPALCLOOPBACKOPENDEVICESOFT LoopbackOpen() {
  return reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
}
LPALCRENDERSAMPLESSOFT RenderSamples(ALCdevice* device) {
  return reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(device, "alcRenderSamplesSOFT"));
}

}  // namespace

std::unique_ptr<OpenAlBackend> OpenAlBackend::Open(std::string* error) {
  ALCdevice* device = alcOpenDevice(nullptr);
  if (!device) {
    if (error) *error = "no sound device could be opened";
    return nullptr;
  }
  std::unique_ptr<OpenAlBackend> backend(new OpenAlBackend());
  // Start owns the device from here on, and on failure it closes it, so the half-built backend can
  // simply be dropped.
  if (!backend->Start(device, nullptr, error)) return nullptr;
  return backend;
}

std::unique_ptr<OpenAlBackend> OpenAlBackend::OpenLoopback(int rate, std::string* error) {
  if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
    if (error) *error = "this OpenAL has no loopback devices";
    return nullptr;
  }
  auto open = LoopbackOpen();
  ALCdevice* device = open ? open(nullptr) : nullptr;
  if (!device) {
    if (error) *error = "the loopback device could not be opened";
    return nullptr;
  }
  // Key and value pairs ended by 0. Stereo 16-bit shorts match the int16_t output that Render
  // fills.
  const int attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT,
                            ALC_FREQUENCY, rate, 0};
  std::unique_ptr<OpenAlBackend> backend(new OpenAlBackend());
  backend->loopback_ = true;
  if (!backend->Start(device, attributes, error)) return nullptr;
  return backend;
}

bool OpenAlBackend::Start(ALCdevice* device, const int* attributes, std::string* error) {
  device_ = device;
  context_ = alcCreateContext(device, attributes);
  if (!context_ || !alcMakeContextCurrent(context_)) {
    if (error) *error = "the sound device would not start (no context)";
    if (context_) alcDestroyContext(context_);
    // The destructor returns early on a null context, so the device closed here is not closed a
    // second time.
    context_ = nullptr;
    alcCloseDevice(device_);
    device_ = nullptr;
    return false;
  }
  const ALCchar* name = nullptr;
  if (alcIsExtensionPresent(device, "ALC_ENUMERATE_ALL_EXT")) name = alcGetString(device, ALC_ALL_DEVICES_SPECIFIER);
  if (!name) name = alcGetString(device, ALC_DEVICE_SPECIFIER);
  deviceName_ = name ? name : "";
  alListenerf(AL_GAIN, 1.0f);
  // Clears an error left by the setup, so that the first CheckError does not blame a later call
  // for it.
  alGetError();
  return true;
}

// The order matters: AL calls need the context current, and OpenAL refuses to delete a buffer
// still attached to a source. So sources are stopped and detached first, then deleted, then the
// clip buffers, and the context and device go last.
OpenAlBackend::~OpenAlBackend() {
  if (!context_) return;
  alcMakeContextCurrent(context_);
  for (auto& [id, v] : voices_) {
    alSourceStop(v.source);
    alSourcei(v.source, AL_BUFFER, 0);
    freeSources_.push_back(v.source);
  }
  voices_.clear();
  // CloseStream erases from streams_, so the ids are copied before the loop. It also hands each
  // source to freeSources_, and so has to run before that list is deleted.
  std::vector<StreamId> streams;
  for (auto& [id, s] : streams_) streams.push_back(id);
  for (StreamId id : streams) CloseStream(id);
  for (unsigned s : freeSources_) alDeleteSources(1, &s);
  for (auto& [id, b] : buffers_) alDeleteBuffers(1, &b.id);
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(context_);
  alcCloseDevice(device_);
}

// Reading the AL error also clears it. Only the first one in the backend's life is logged, so an
// error repeated every frame does not flood the log.
void OpenAlBackend::CheckError(const char* what) {
  ALenum err = alGetError();
  if (err != AL_NO_ERROR && !warnedError_) {
    warnedError_ = true;
    const ALchar* text = alGetString(err);
    Log::Warn("OpenAL error while ", what, ": ", text ? text : "unknown");
  }
}

// Returns 0 when no source can be had. A reused source keeps the position and gain limit set at
// its creation, but also the last user's gain and pitch, which the caller has to set again.
unsigned OpenAlBackend::TakeSource() {
  if (!freeSources_.empty()) {
    unsigned s = freeSources_.back();
    freeSources_.pop_back();
    return s;
  }
  if (sourceCount_ >= kMaxSources) return 0;
  // Drops any older error, so the check below speaks only of alGenSources.
  alGetError();
  ALuint s = 0;
  alGenSources(1, &s);
  if (alGetError() != AL_NO_ERROR || s == 0) return 0;
  ++sourceCount_;
  // 2D sound: every source sits on the listener.
  alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
  alSource3f(s, AL_POSITION, 0, 0, 0);
  alSourcef(s, AL_ROLLOFF_FACTOR, 0);
  // A source's gain limit is 1 by default, which would cut off boosted volumes.
  alSourcef(s, AL_MAX_GAIN, kMaxSourceGain);
  return s;
}

// The source must be stopped before its buffer can be changed. Detaching lets the clip's buffer be
// deleted later, and looping is cleared because a looping source never marks queued stream buffers
// as processed.
void OpenAlBackend::GiveBack(unsigned source) {
  alSourceStop(source);
  alSourcei(source, AL_BUFFER, 0);
  alSourcei(source, AL_LOOPING, AL_FALSE);
  freeSources_.push_back(source);
}

void OpenAlBackend::Apply(unsigned source, const VoiceParams& p) {
  alSourcef(source, AL_GAIN, std::clamp(p.gain, 0.0f, kMaxSourceGain));
  // OpenAL accepts only a pitch above zero, so 0 or less becomes 0.01.
  alSourcef(source, AL_PITCH, std::max(p.pitch, 0.01f));
  alSourcei(source, AL_LOOPING, p.loop ? AL_TRUE : AL_FALSE);
}

unsigned OpenAlBackend::BufferFor(const SoundClipRef& clip) {
  // The stored id may be 0 for a clip the device refused; it is then neither uploaded nor warned
  // about again.
  if (auto it = buffers_.find(clip->id()); it != buffers_.end()) return it->second.id;
  if (clip->silent()) return 0;
  auto samples = clip->samples();
  size_t bytes = samples.size() * sizeof(int16_t);
  // The size is passed as a signed 32-bit number. For 44100 Hz stereo, at 4 bytes a frame, that
  // allows about 3.4 hours.
  if (bytes > static_cast<size_t>(std::numeric_limits<ALsizei>::max())) {
    Log::Warn("sound clip \"", clip->name(), "\" is too long for the sound device; it stays silent");
    return 0;
  }
  alGetError();
  ALuint buffer = 0;
  alGenBuffers(1, &buffer);
  alBufferData(buffer, clip->channels() == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, samples.data(),
               static_cast<ALsizei>(bytes), clip->rate());
  if (alGetError() != AL_NO_ERROR) {
    alDeleteBuffers(1, &buffer);
    Log::Warn("sound clip \"", clip->name(), "\" was refused by the sound device; it stays silent");
    // Remembers the refusal under the clip's id. The entry holds the clip weakly, so it does not
    // keep it loaded.
    buffers_[clip->id()] = {clip, 0};
    return 0;
  }
  buffers_[clip->id()] = {clip, buffer};
  return buffer;
}

void OpenAlBackend::Prepare(const SoundClipRef& clip) {
  if (clip) BufferFor(clip);
}

// Returns 0 when nothing plays: no clip, a silent or refused one, or no source left. Ids start at
// 1, so later calls with 0 find no voice and do nothing.
VoiceId OpenAlBackend::Play(const SoundClipRef& clip, const VoiceParams& params, const VoiceLabel& label,
                            double offsetSeconds) {
  if (!clip) return 0;
  unsigned buffer = BufferFor(clip);
  if (!buffer) return 0;
  unsigned source = TakeSource();
  if (!source) {
    if (!warnedNoSource_) Log::Warn("too many sounds at once: \"", clip->name(), "\" and others like it are skipped");
    warnedNoSource_ = true;
    return 0;
  }
  alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
  Apply(source, params);
  // An offset at or past the end is refused by the device; the last sample frame is the latest start.
  const double lastStart = std::max(0.0, clip->length() - 1.0 / clip->rate());
  // A 1 s clip at 44100 Hz starts at 0.99998 s at the latest.
  if (offsetSeconds > 0) alSourcef(source, AL_SEC_OFFSET, static_cast<float>(std::min(offsetSeconds, lastStart)));
  alSourcePlay(source);
  CheckError("starting a sound");
  VoiceId id = nextVoice_++;
  // The voice holds the clip strongly, so Update cannot see it as expired and delete the buffer
  // while it plays.
  voices_[id] = {source, clip, params};
  return id;
}

void OpenAlBackend::Stop(VoiceId voice) {
  auto it = voices_.find(voice);
  if (it == voices_.end()) return;
  GiveBack(it->second.source);
  voices_.erase(it);
}

void OpenAlBackend::Pause(VoiceId voice) {
  if (auto it = voices_.find(voice); it != voices_.end()) alSourcePause(it->second.source);
}

void OpenAlBackend::Resume(VoiceId voice) {
  auto it = voices_.find(voice);
  if (it == voices_.end()) return;
  ALint state = 0;
  alGetSourcei(it->second.source, AL_SOURCE_STATE, &state);
  // Only a paused source may be started: playing one that is running would restart it from the
  // beginning, and one that has finished would sound again.
  if (state == AL_PAUSED) alSourcePlay(it->second.source);
}

void OpenAlBackend::SetParams(VoiceId voice, const VoiceParams& params) {
  auto it = voices_.find(voice);
  if (it == voices_.end() || it->second.params == params) return;
  it->second.params = params;
  Apply(it->second.source, params);
}

void OpenAlBackend::Seek(VoiceId voice, double seconds) {
  auto it = voices_.find(voice);
  if (it == voices_.end()) return;
  const SoundClipRef& clip = it->second.clip;
  const double lastStart = std::max(0.0, clip->length() - 1.0 / clip->rate());
  // The same latest start as in Play, so seeking to the end plays the last frame instead of being
  // refused.
  alSourcef(it->second.source, AL_SEC_OFFSET, static_cast<float>(std::clamp(seconds, 0.0, lastStart)));
  CheckError("moving a sound's position");
}

VoiceState OpenAlBackend::State(VoiceId voice) const {
  auto it = voices_.find(voice);
  if (it == voices_.end()) return VoiceState::Stopped;
  ALint state = 0;
  alGetSourcei(it->second.source, AL_SOURCE_STATE, &state);
  if (state == AL_PLAYING) return VoiceState::Playing;
  if (state == AL_PAUSED) return VoiceState::Paused;
  return VoiceState::Stopped;
}

double OpenAlBackend::Position(VoiceId voice) const {
  // This also covers unknown ids, so the at() below cannot throw.
  if (State(voice) == VoiceState::Stopped) return 0;
  ALfloat seconds = 0;
  alGetSourcef(voices_.at(voice).source, AL_SEC_OFFSET, &seconds);
  return seconds;
}

StreamId OpenAlBackend::OpenStream(int channels, int rate, const VoiceLabel& label) {
  unsigned source = TakeSource();
  if (!source) {
    Log::Warn("too many sounds at once: the sound of \"", label.source, "\" is skipped");
    return 0;
  }
  alSourcei(source, AL_BUFFER, 0);
  alSourcei(source, AL_LOOPING, AL_FALSE);
  // A pooled source may still carry the gain and pitch of the voice that used it last.
  alSourcef(source, AL_GAIN, 1.0f);
  alSourcef(source, AL_PITCH, 1.0f);
  StreamId id = nextStream_++;
  Stream s;
  s.source = source;
  // Only mono and stereo formats are used in QueueStream, so any count above 2 is taken as 2.
  s.channels = channels <= 1 ? 1 : 2;
  s.rate = std::max(1, rate);
  streams_.emplace(id, std::move(s));
  return id;
}

// OpenAL finishes queued buffers in order, so the front of queued is always the one unqueued. Its
// length moves into played at the same moment, which keeps StreamPlayedSeconds from jumping: 4410
// frames at 44100 Hz leave the queue and add 0.1 s.
void OpenAlBackend::ReclaimStreamBuffers(Stream& s) {
  ALint processed = 0;
  alGetSourcei(s.source, AL_BUFFERS_PROCESSED, &processed);
  while (processed-- > 0 && !s.queued.empty()) {
    ALuint buffer = 0;
    alSourceUnqueueBuffers(s.source, 1, &buffer);
    s.played += static_cast<double>(s.queued.front().second) / s.rate;
    s.queued.pop_front();
    s.spare.push_back(buffer);
  }
}

void OpenAlBackend::QueueStream(StreamId stream, const int16_t* samples, size_t frames) {
  auto it = streams_.find(stream);
  if (it == streams_.end() || frames == 0) return;
  Stream& s = it->second;
  // Done first, so that a finished buffer can be refilled and a stream that ran dry does not play
  // its old buffers again when restarted.
  ReclaimStreamBuffers(s);
  ALuint buffer = 0;
  if (!s.spare.empty()) {
    buffer = s.spare.back();
    s.spare.pop_back();
  } else {
    alGenBuffers(1, &buffer);
  }
  // OpenAL copies the samples here, so the caller may reuse its memory afterwards.
  alBufferData(buffer, s.channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, samples,
               static_cast<ALsizei>(frames * static_cast<size_t>(s.channels) * sizeof(int16_t)), s.rate);
  alSourceQueueBuffers(s.source, 1, &buffer);
  s.queued.emplace_back(buffer, frames);
  ALint state = 0;
  alGetSourcei(s.source, AL_SOURCE_STATE, &state);
  // A stream that ran dry stops; new sound starts it again.
  if (state != AL_PLAYING && !s.paused) alSourcePlay(s.source);
  CheckError("queueing streamed sound");
}

// Gives sample frames, not seconds, counted from the head of the queue, including finished buffers
// not yet reclaimed.
double OpenAlBackend::StreamOffset(const Stream& s) const {
  ALint state = 0, offset = 0, processed = 0;
  alGetSourcei(s.source, AL_SOURCE_STATE, &state);
  if (state == AL_PLAYING || state == AL_PAUSED) {
    alGetSourcei(s.source, AL_SAMPLE_OFFSET, &offset);
    return offset;
  }
  alGetSourcei(s.source, AL_BUFFERS_PROCESSED, &processed);
  // A stopped source reports offset 0, so a queue that was played through is counted from its own
  // list: two finished buffers of 1000 frames give 2000.
  if (processed > 0 && static_cast<size_t>(processed) >= s.queued.size()) {
    double all = 0;
    for (const auto& q : s.queued) all += static_cast<double>(q.second);
    return all;
  }
  return 0;
}

double OpenAlBackend::StreamQueuedSeconds(StreamId stream) const {
  auto it = streams_.find(stream);
  if (it == streams_.end()) return 0;
  double total = 0;
  for (const auto& q : it->second.queued) total += static_cast<double>(q.second);
  // Three buffers of 4410 frames at 44100 Hz with an offset of 6615 leave 0.15 s.
  return std::max(0.0, total - StreamOffset(it->second)) / it->second.rate;
}

double OpenAlBackend::StreamPlayedSeconds(StreamId stream) const {
  auto it = streams_.find(stream);
  if (it == streams_.end()) return 0;
  return it->second.played + StreamOffset(it->second) / it->second.rate;
}

void OpenAlBackend::SetStreamGain(StreamId stream, float gain) {
  if (auto it = streams_.find(stream); it != streams_.end())
    alSourcef(it->second.source, AL_GAIN, std::clamp(gain, 0.0f, kMaxSourceGain));
}

void OpenAlBackend::PauseStream(StreamId stream, bool paused) {
  auto it = streams_.find(stream);
  // An unchanged state must not pass: playing a stream that already runs would start its queue
  // over.
  if (it == streams_.end() || it->second.paused == paused) return;
  it->second.paused = paused;
  if (paused) {
    alSourcePause(it->second.source);
  } else {
    ALint queued = 0;
    alGetSourcei(it->second.source, AL_BUFFERS_QUEUED, &queued);
    // With nothing queued there is nothing to start; the next QueueStream does it.
    if (queued > 0) alSourcePlay(it->second.source);
  }
}

void OpenAlBackend::CloseStream(StreamId stream) {
  auto it = streams_.find(stream);
  if (it == streams_.end()) return;
  Stream& s = it->second;
  alSourceStop(s.source);
  alSourcei(s.source, AL_BUFFER, 0);  // unqueues everything
  // Deleting works only now that the source no longer holds these buffers.
  for (auto& q : s.queued) alDeleteBuffers(1, &q.first);
  for (unsigned b : s.spare) alDeleteBuffers(1, &b);
  GiveBack(s.source);
  streams_.erase(it);
  CheckError("closing streamed sound");
}

void OpenAlBackend::Update() {
  for (auto it = voices_.begin(); it != voices_.end();) {
    ALint state = 0;
    alGetSourcei(it->second.source, AL_SOURCE_STATE, &state);
    // Paused voices match neither state and stay. Erasing a voice drops its hold on the clip, so
    // the buffer can be freed further down in the same call.
    if (state == AL_STOPPED || state == AL_INITIAL) {
      GiveBack(it->second.source);
      it = voices_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto& [id, s] : streams_) ReclaimStreamBuffers(s);
  // Buffers of clips that are gone (unloaded resources) are freed; playing voices hold theirs.
  for (auto it = buffers_.begin(); it != buffers_.end();) {
    if (it->second.clip.expired()) {
      // Entries of refused clips have id 0 and are only erased.
      if (it->second.id) alDeleteBuffers(1, &it->second.id);
      it = buffers_.erase(it);
    } else {
      ++it;
    }
  }
  CheckError("updating sounds");
}

// The loopback device advances only as far as it is rendered, so this call moves playback on. The
// output needs two values per frame: 480 frames fill 960.
bool OpenAlBackend::Render(int16_t* out, int frames) {
  if (!loopback_ || !device_) return false;
  auto render = RenderSamples(device_);
  if (!render) return false;
  render(device_, out, frames);
  return true;
}

}  // namespace eng
