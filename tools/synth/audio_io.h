#pragma once
// Rendered audio and its files: 16-bit PCM WAV for sounds, Ogg Vorbis for music, both through
// libsndfile, both the same bytes for the same samples.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/synth/dsp.h"

namespace tools::synth {

struct AudioBuffer {
  int channels = 1;
  std::vector<float> samples;  // interleaved, -1..1
  size_t frames() const { return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0; }
  double seconds() const { return static_cast<double>(frames()) / kSampleRate; }
};

bool WriteWav(const AudioBuffer& audio, const std::filesystem::path& path, std::string* error = nullptr);
// `quality` 0..1 (libsndfile's Vorbis scale); `streamId` fixes the Ogg stream serial number,
// which libsndfile would otherwise draw from the clock.
bool WriteOgg(const AudioBuffer& audio, const std::filesystem::path& path, double quality, uint32_t streamId,
              std::string* error = nullptr);
bool ReadAudio(const std::filesystem::path& path, AudioBuffer& out, std::string* error = nullptr);

// Rewrites the serial number of every page of an Ogg stream and fixes the page checksums.
// Returns false when the bytes are not a well-formed Ogg stream.
bool SetOggSerial(std::string& bytes, uint32_t serial);

// Levels for listening checks.
struct AudioStats {
  double peak = 0;       // highest |sample|
  double peakDb = -200;  // in dBFS
  double rmsDb = -200;
  size_t clipped = 0;    // samples at full scale
  // How the loop seam (last sample to first) compares with the steps of the sound either side of
  // it: the jump and the change of slope across the seam, each as a fraction of the 99.9th
  // percentile of such steps in the second before and after. A seamless loop stays around 1 or
  // below; a click is far above.
  double seamJump = 0, seamBend = 0;
};
AudioStats Analyse(const AudioBuffer& audio);

}  // namespace tools::synth
