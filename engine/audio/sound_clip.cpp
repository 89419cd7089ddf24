/*
 * Turns sound files into 16-bit clips in two lazy steps: Probe reads the header for channels, rate
 * and length, and Decode gets the samples. The accessors run whichever step they still need. Large
 * files may be decoded ahead on a worker thread, whose result Decode collects by joining it. A
 * sound that cannot be found or read becomes a silent clip with a logged warning, so callers still
 * get an object to play.
 */
#include "engine/audio/sound_clip.h"

#include <algorithm>
#include <array>
#include <cctype>

#include <sndfile.h>

#include "engine/audio/mixer.h"
#include "engine/base/log.h"
#include "engine/resources/resources.h"
#include "engine/scene/engine.h"

namespace eng {

namespace {

// Ids are not reused while the program runs, so a buffer the OpenAL backend keeps under an old
// clip's id is never taken for a new clip's.
uint64_t NextClipId() {
  static uint64_t next = 1;
  return next++;
}

// Files above this size (tens of seconds of compressed music) are decoded on a worker thread.
constexpr std::uintmax_t kDecodeAheadBytes = 256 * 1024;

constexpr std::array<std::string_view, 3> kExtensions = {".wav", ".ogg", ".flac"};

bool HasSoundExtension(std::string_view name) {
  for (auto ext : kExtensions) {
    if (name.size() <= ext.size()) continue;
    std::string_view tail = name.substr(name.size() - ext.size());
    // Only the name is lowered, so "Boom.WAV" matches while the list itself must stay in lower
    // case.
    if (std::equal(tail.begin(), tail.end(), ext.begin(), ext.end(),
                   [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; }))
      return true;
  }
  return false;
}

}  // namespace

// Marked as probed and decoded from the start, so no accessor tries to open a file for it.
SoundClipRef SoundClip::Silent(std::string name) {
  SoundClipRef clip(new SoundClip());
  clip->name_ = std::move(name);
  clip->id_ = NextClipId();
  clip->probed_ = true;
  clip->decoded_ = true;
  return clip;
}

SoundClipRef SoundClip::FromSamples(std::string name, std::vector<int16_t> samples, int channels, int rate) {
  SoundClipRef clip = Silent(std::move(name));
  clip->channels_ = std::max(1, channels);
  clip->rate_ = std::max(1, rate);
  clip->samples_ = std::move(samples);
  // Cuts an incomplete last frame: 7 samples in 2 channels become 6, which is 3 frames.
  clip->samples_.resize(clip->samples_.size() - clip->samples_.size() % static_cast<size_t>(clip->channels_));
  clip->frames_ = static_cast<int64_t>(clip->samples_.size() / static_cast<size_t>(clip->channels_));
  return clip;
}

SoundClipRef SoundClip::Load(std::string_view name) {
  Engine* engine = Engine::TryGet();
  if (!engine) {
    Log::Warn("sound clip \"", name, "\" asked for with no engine running: it stays silent");
    // Not cached, so each such call makes a new clip.
    return Silent(std::string(name));
  }
  return Load(engine->resources(), name);
}

SoundClipRef SoundClip::Load(Resources& resources, std::string_view name) {
  const std::string key = "clip:" + std::string(name);
  return resources.Cached<SoundClip>(key, [&]() -> SoundClipRef {
    if (!Resources::IsSafeName(name)) {
      Log::Warn("sound clip \"", name, "\" refused: a clip name is a relative path inside the content folder");
      SoundClipRef clip = Silent(std::string(name));
      clip->broken_ = true;
      return clip;
    }
    std::vector<std::string> candidates;
    if (HasSoundExtension(name)) {
      candidates.emplace_back(name);
    } else {
      // The order decides between files of the same name: "sounds/hit" takes hit.wav before
      // hit.ogg.
      for (auto ext : kExtensions) candidates.push_back(std::string(name) + std::string(ext));
      candidates.emplace_back(name);  // a file without an extension; libsndfile knows it by its content
    }
    for (const auto& c : candidates) {
      if (!resources.Exists(c)) continue;
      auto path = resources.Resolve(c);
      if (!path) continue;
      SoundClipRef clip(new SoundClip());
      clip->name_ = std::string(name);
      clip->path_ = *path;
      clip->id_ = NextClipId();
      // Long tunes are decoded ahead when a sound device will want their samples.
      std::error_code ec;
      Mixer* mixer = Mixer::TryGet();
      // When the size cannot be read, file_size returns the largest value, which would pass the
      // comparison; the error test after it sends such a file to Probe.
      if (mixer && mixer->backend().wantsSamples() && std::filesystem::file_size(*path, ec) > kDecodeAheadBytes && !ec)
        clip->DecodeAhead();
      else
        // Its header is read while the scene loads, not at its first play in the middle of a blast.
        clip->Probe();
      return clip;
    }
    Log::Warn("sound clip \"", name, "\" not found in ", resources.root().string(),
              HasSoundExtension(name) ? "" : " (looked for .wav, .ogg and .flac)", ": it stays silent");
    SoundClipRef clip = Silent(std::string(name));
    clip->broken_ = true;
    return clip;
  });
}

SoundClipRef SoundClip::Preload(std::string_view name) {
  SoundClipRef clip = Load(name);
  clip->Preload();
  return clip;
}

SoundClip::~SoundClip() {
  // The worker checks this flag before each chunk, so the join waits for little more than one
  // chunk. A thread still joinable when destroyed would end the program.
  stop_ = true;
  if (worker_.joinable()) worker_.join();
}

void SoundClip::Preload() {
  // Prepare comes after the decoding, so a backend that wants the samples finds them ready.
  if (!decoded_) Decode();
  if (Mixer* mixer = Mixer::TryGet()) mixer->backend().Prepare(shared_from_this());
}

void SoundClip::DecodeAhead() {
  // Probing first keeps the header fields off the worker. Probe may also settle everything itself,
  // for an unreadable file or one without a known length, and then no thread is started.
  if (!probed_) Probe();
  if (decoded_ || worker_.joinable()) return;
  // The worker touches only the samples and its warning until it is joined on this thread.
  worker_ = std::thread([this] { DecodeSamples(); });
}

int SoundClip::channels() {
  if (!probed_) Probe();
  return channels_;
}

int SoundClip::rate() {
  if (!probed_) Probe();
  return rate_;
}

int64_t SoundClip::frames() {
  if (!probed_) Probe();
  return frames_;
}

double SoundClip::length() { return static_cast<double>(frames()) / rate(); }

// May block: it decodes on the spot or waits for the worker.
std::span<const int16_t> SoundClip::samples() {
  if (!decoded_) Decode();
  return samples_;
}

void SoundClip::Probe() {
  // Set before any work, because Probe can call Decode, which would otherwise call Probe again.
  probed_ = true;
  SF_INFO info{};
  SNDFILE* file = sf_open(path_.c_str(), SFM_READ, &info);
  if (!file) {
    Log::Warn("sound clip \"", name_, "\" (", path_.string(), ") cannot be read: ", sf_strerror(nullptr), "; it stays silent");
    // Marking it decoded too keeps later calls from opening the file again and repeating the
    // warning.
    broken_ = decoded_ = true;
    return;
  }
  sf_close(file);
  if (info.channels < 1 || info.samplerate < 1) {
    Log::Warn("sound clip \"", name_, "\" (", path_.string(), ") has no usable sound; it stays silent");
    broken_ = decoded_ = true;
    return;
  }
  // Sound devices take one or two channels; more are mixed down to one.
  channels_ = info.channels <= 2 ? info.channels : 1;
  rate_ = info.samplerate;
  frames_ = info.frames;
  // A file that does not say how long it is is measured by decoding it.
  if (frames_ <= 0 || frames_ >= (int64_t{1} << 40)) Decode();
}

void SoundClip::Decode() {
  if (!probed_) Probe();
  if (decoded_) return;
  decoded_ = true;
  // The join makes the worker's samples and warning visible to this thread. Without a worker the
  // same code runs here.
  if (worker_.joinable()) worker_.join();
  else DecodeSamples();
  if (!workerWarning_.empty()) {
    // Logged here because DecodeSamples may run on the worker, which only leaves its text behind.
    Log::Warn(workerWarning_);
    workerWarning_.clear();
    broken_ = true;
    samples_.clear();
  }
  // The count really decoded replaces the header's, so length and samples agree.
  frames_ = static_cast<int64_t>(samples_.size() / static_cast<size_t>(channels_));
}

void SoundClip::DecodeSamples() {
  SF_INFO info{};
  SNDFILE* file = sf_open(path_.c_str(), SFM_READ, &info);
  if (!file) {
    workerWarning_ = "sound clip \"" + name_ + "\" (" + path_.string() + ") cannot be read; it stays silent";
    return;
  }
  const int inChannels = std::max(1, info.channels);
  const int outChannels = inChannels <= 2 ? inChannels : 1;
  std::vector<int16_t> out;
  // The header's length only saves regrowing; a missing or huge one is not trusted with memory.
  if (info.frames > 0 && info.frames < (int64_t{1} << 31)) out.reserve(static_cast<size_t>(info.frames) * outChannels);
  constexpr sf_count_t kChunk = 16384;
  std::vector<int16_t> chunk(static_cast<size_t>(kChunk) * inChannels);
  while (!stop_) {
    sf_count_t got = sf_readf_short(file, chunk.data(), kChunk);
    if (got <= 0) break;
    if (inChannels == outChannels) {
      out.insert(out.end(), chunk.begin(), chunk.begin() + got * inChannels);
    } else {
      for (sf_count_t f = 0; f < got; ++f) {
        int sum = 0;
        for (int c = 0; c < inChannels; ++c) sum += chunk[static_cast<size_t>(f * inChannels + c)];
        // The average always fits 16 bits: 100, 200, 300 and 400 give 250.
        out.push_back(static_cast<int16_t>(sum / inChannels));
      }
    }
  }
  // Read before closing, since the error and its text belong to the open file.
  int err = sf_error(file);
  if (err) workerWarning_ = "sound clip \"" + name_ + "\" (" + path_.string() + ") is broken: " + sf_strerror(file) + "; it stays silent";
  sf_close(file);
  if (!err) samples_ = std::move(out);
}

void FieldCodec<SoundClipRef>::Read(const nlohmann::json& j, SoundClipRef& out, FieldReader& r) {
  if (j.is_null()) {
    // Null means no clip at all, unlike a name that cannot be loaded, which gives a silent clip.
    out.reset();
    return;
  }
  if (!j.is_object() || !j.contains("clip") || !j["clip"].is_string() || j.size() != 1)
    r.Fail("expected a sound clip {\"clip\": \"sounds/name\"}, got " + detail::Describe(j));
  out = SoundClip::Load(j["clip"].get<std::string>());
}

}  // namespace eng
