#pragma once
// A sound clip: a WAV, OGG or FLAC file from the content tree, decoded once into 16-bit PCM.
// Clips are shared and cached by name in the engine's resources, so every source naming
// "sounds/winKoko" plays the same decoded samples. Its length and format come from the file's
// header alone; the samples are decoded when a sound device first needs them, unless the clip is
// preloaded (music of boss levels, boss sounds) or decoded ahead on a worker thread (long music,
// so that a tune starting does not hold up a frame).
//
// A clip whose file is missing or cannot be decoded logs one line naming it and plays silence:
// a bad sound never stops the game.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <thread>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/resources/background_work.h"
#include "engine/scene/field_codec.h"

namespace eng {

class Resources;
class SoundClip;
using SoundClipRef = std::shared_ptr<SoundClip>;

class SoundClip : public std::enable_shared_from_this<SoundClip>, public BackgroundWork {
 public:
  // The clip named `name` ("sounds/winKoko", extension optional: .wav, .ogg, then .flac are tried),
  // from the running engine's content, cached. Never null: a missing file gives a silent clip.
  static SoundClipRef Load(std::string_view name);
  static SoundClipRef Load(Resources& resources, std::string_view name);
  // Load, then decode at once.
  static SoundClipRef Preload(std::string_view name);
  // A clip made in memory (generated sounds, tests). Samples are interleaved.
  static SoundClipRef FromSamples(std::string name, std::vector<int16_t> samples, int channels, int rate);
  // A clip of no length: what a missing or broken file plays.
  static SoundClipRef Silent(std::string name);

  ~SoundClip() override;
  SoundClip(const SoundClip&) = delete;
  SoundClip& operator=(const SoundClip&) = delete;

  // Decodes the file now instead of at the first play, and hands the samples to the sound
  // device ahead of use.
  void Preload();
  // Starts decoding on a worker thread; `samples()` then waits only for what is left.
  void DecodeAhead();
  bool loaded() const { return decoded_; }
  // Ends a decode under way on the worker (the samples are then ready).
  void FinishBackgroundWork() override {
    if (worker_.joinable()) Decode();
  }

  const std::string& name() const { return name_; }
  // The file behind the clip; empty for clips made in memory or not found.
  const std::filesystem::path& path() const { return path_; }
  // Number, unique for the process, that backends key their buffers by.
  uint64_t id() const { return id_; }

  // These read the file's header when it was not read yet.
  int channels();
  int rate();
  int64_t frames();  // sample frames (one sample per channel)
  double length();   // seconds
  // This decodes the clip first when it is not yet decoded.
  std::span<const int16_t> samples();
  bool silent() { return frames() == 0; }
  // True when the file was missing or could not be decoded.
  bool broken() const { return broken_; }

 private:
  SoundClip() = default;
  void Probe();
  void Decode();
  // The worker's part of decoding: fills `samples_`, or marks the clip broken.
  void DecodeSamples();

  std::string name_;
  std::filesystem::path path_;
  uint64_t id_ = 0;
  bool probed_ = false;
  bool decoded_ = false;
  bool broken_ = false;
  int channels_ = 1;
  int rate_ = 44100;
  int64_t frames_ = 0;
  std::vector<int16_t> samples_;
  // A decode under way on a worker; `stop_` asks it to give up (the clip is going away).
  std::thread worker_;
  std::atomic<bool> stop_ = false;
  std::string workerWarning_;
};

// Scene field form: {"clip": "sounds/name"} (or null for none).
template <> struct FieldCodec<SoundClipRef> {
  static void Read(const nlohmann::json& j, SoundClipRef& out, FieldReader& r);
};

}  // namespace eng
