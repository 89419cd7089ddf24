/*
 * Generates sine waves as interleaved 16-bit samples and hands them to tests as an in-memory clip
 * or as a file written by libsndfile. Sine makes the data for both routes, and Peak measures how
 * loud the result is.
 */
#pragma once
// Small sounds made on the spot for the audio tests.
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <sndfile.h>

#include "engine/audio/sound_clip.h"

namespace audio_test {

inline std::vector<int16_t> Sine(double seconds, int rate, int channels, double hz = 440, double amplitude = 0.5) {
  // The cast cuts off the fraction, so adding 0.5 rounds to the nearest frame; a product just
  // under 2205 still gives 2205 frames.
  const auto frames = static_cast<size_t>(seconds * rate + 0.5);
  std::vector<int16_t> out(frames * static_cast<size_t>(channels));
  for (size_t f = 0; f < frames; ++f) {
    // At the default amplitude the crest is 0.5 * 32767 = 16383.5, which lround takes to 16384.
    auto v = static_cast<int16_t>(std::lround(amplitude * 32767 * std::sin(2 * M_PI * hz * static_cast<double>(f) / rate)));
    for (int c = 0; c < channels; ++c) out[f * static_cast<size_t>(channels) + static_cast<size_t>(c)] = v;
  }
  return out;
}

inline eng::SoundClipRef SineClip(const std::string& name, double seconds, int rate = 44100, int channels = 1) {
  return eng::SoundClip::FromSamples(name, Sine(seconds, rate, channels), channels, rate);
}

// Writes a sine with libsndfile; `format` is e.g. SF_FORMAT_WAV | SF_FORMAT_PCM_16.
inline bool WriteSine(const std::filesystem::path& file, int format, double seconds, int rate, int channels) {
  std::filesystem::create_directories(file.parent_path());
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = format;
  SNDFILE* f = sf_open(file.c_str(), SFM_WRITE, &info);
  if (!f) return false;
  auto samples = Sine(seconds, rate, channels);
  // sf_writef_short counts frames, not samples, so stereo data is halved here.
  sf_count_t frames = static_cast<sf_count_t>(samples.size() / static_cast<size_t>(channels));
  bool ok = sf_writef_short(f, samples.data(), frames) == frames;
  // sf_close comes first in the condition so that the file is closed even after a short write.
  return sf_close(f) == 0 && ok;
}

// A content folder for a test engine gets the game's project settings, so it starts cleanly.
inline void CopyProjectSettings(const std::filesystem::path& contentDir) {
  std::filesystem::copy_file(std::filesystem::path(TC_SOURCE_DIR) / "content" / "project.json", contentDir / "project.json",
                             std::filesystem::copy_options::overwrite_existing);
}

// Returns the largest distance from zero, so a negative trough counts like a crest; an empty span
// gives 0.
inline int16_t Peak(std::span<const int16_t> samples) {
  int peak = 0;
  for (int16_t s : samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
  return static_cast<int16_t>(peak);
}

}  // namespace audio_test
