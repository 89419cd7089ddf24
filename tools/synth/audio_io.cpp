/*
 * Encodes float audio to WAV or Ogg Vorbis in memory, writes the finished bytes to disk, reads
 * audio files back and measures levels and loop seams. Both writers go through Encode, which
 * drives libsndfile over a MemFile. The Ogg path then passes the bytes to SetOggSerial before they
 * are written, so the stream serial number comes from the caller. Failures are returned as false,
 * with a text when the caller supplies an error string.
 */
#include "tools/synth/audio_io.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <sndfile.h>

#include "tools/assets/file_util.h"

namespace tools::synth {

namespace fs = std::filesystem;

namespace {

// libsndfile writes through these callbacks into memory, so the bytes can be checked or
// patched before they reach the disk.
struct MemFile {
  std::string bytes;
  // May lie past the end of the bytes after a seek; reads there return nothing, and a write fills
  // the gap with zeros.
  sf_count_t pos = 0;
};
sf_count_t MemLength(void* u) { return static_cast<sf_count_t>(static_cast<MemFile*>(u)->bytes.size()); }
// Positions before the start are clamped to 0, but there is no upper limit.
sf_count_t MemSeek(sf_count_t offset, int whence, void* u) {
  auto* m = static_cast<MemFile*>(u);
  sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? m->pos : static_cast<sf_count_t>(m->bytes.size());
  m->pos = std::max<sf_count_t>(0, base + offset);
  return m->pos;
}
sf_count_t MemRead(void* ptr, sf_count_t count, void* u) {
  auto* m = static_cast<MemFile*>(u);
  sf_count_t avail = std::max<sf_count_t>(0, static_cast<sf_count_t>(m->bytes.size()) - m->pos);
  sf_count_t n = std::min(count, avail);
  if (n > 0) std::memcpy(ptr, m->bytes.data() + m->pos, static_cast<size_t>(n));
  m->pos += n;
  return n;
}
// Grows the buffer only when the write passes its end. Writing after a seek back replaces bytes in
// place and keeps what follows, as needed when a header is rewritten once the length is known.
sf_count_t MemWrite(const void* ptr, sf_count_t count, void* u) {
  auto* m = static_cast<MemFile*>(u);
  size_t end = static_cast<size_t>(m->pos + count);
  if (m->bytes.size() < end) m->bytes.resize(end);
  std::memcpy(m->bytes.data() + m->pos, ptr, static_cast<size_t>(count));
  m->pos += count;
  return count;
}
sf_count_t MemTell(void* u) { return static_cast<MemFile*>(u)->pos; }

// Accepts mono or stereo with at least one frame. A negative quality means the format has no such
// setting, and the output string is assigned only on success.
bool Encode(const AudioBuffer& audio, int format, double quality, std::string& bytes, std::string* error) {
  if (audio.channels < 1 || audio.channels > 2 || audio.frames() == 0) {
    if (error) *error = "nothing to write";
    return false;
  }
  // The callbacks are matched by position: length, seek, read, write, tell.
  SF_VIRTUAL_IO io{MemLength, MemSeek, MemRead, MemWrite, MemTell};
  MemFile mem;
  SF_INFO info{};
  info.samplerate = kSampleRate;
  info.channels = audio.channels;
  info.format = format;
  SNDFILE* f = sf_open_virtual(&io, SFM_WRITE, &info, &mem);
  if (!f) {
    if (error) *error = std::string("libsndfile: ") + sf_strerror(nullptr);
    return false;
  }
  int on = SF_TRUE;
  // Makes samples beyond full scale saturate in the integer conversion, where they could otherwise
  // wrap to the opposite sign.
  sf_command(f, SFC_SET_CLIPPING, &on, sizeof on);
  if (quality >= 0) sf_command(f, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof quality);
  sf_count_t frames = static_cast<sf_count_t>(audio.frames());
  // In modest pieces: the Vorbis encoder puts what it is handed on the stack.
  sf_count_t wrote = 0;
  const sf_count_t chunk = 4096;
  while (wrote < frames) {
    // For example, 10000 frames go out as 4096, 4096 and 1808. The sample offset is the frame
    // count times the channel count because the data is interleaved.
    sf_count_t n = std::min(chunk, frames - wrote);
    sf_count_t done = sf_writef_float(f, audio.samples.data() + wrote * audio.channels, n);
    wrote += done;
    if (done != n) break;
  }
  // Closing flushes what the encoder still holds and completes the file through the callbacks, so
  // it has to come before the bytes are moved out and while the MemFile is still alive.
  sf_close(f);
  if (wrote != frames) {
    if (error) *error = "libsndfile wrote " + std::to_string(wrote) + " of " + std::to_string(frames) + " frames";
    return false;
  }
  bytes = std::move(mem.bytes);
  return true;
}

// The Ogg page checksum: most significant bit first, starting from 0, with no final inversion, so
// the common zlib CRC-32 gives different values. The table is filled once, by the initialiser of
// the static flag.
uint32_t OggCrc(const unsigned char* data, size_t n) {
  static uint32_t table[256];
  static bool ready = [] {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t r = i << 24;
      for (int k = 0; k < 8; ++k) r = (r & 0x80000000u) ? (r << 1) ^ 0x04c11db7u : (r << 1);
      table[i] = r;
    }
    return true;
  }();
  (void)ready;
  uint32_t crc = 0;
  for (size_t i = 0; i < n; ++i) crc = (crc << 8) ^ table[((crc >> 24) & 0xff) ^ data[i]];
  return crc;
}

}  // namespace

// Edits the pages in place without changing their size. A false return can come after earlier
// pages were already rewritten, so the caller should then discard the bytes.
bool SetOggSerial(std::string& bytes, uint32_t serial) {
  size_t pos = 0;
  auto* data = reinterpret_cast<unsigned char*>(bytes.data());
  if (bytes.empty()) return false;
  while (pos < bytes.size()) {
    if (bytes.size() - pos < 27 || std::memcmp(data + pos, "OggS", 4) != 0) return false;
    size_t segments = data[pos + 26];
    if (bytes.size() - pos < 27 + segments) return false;
    size_t body = 0;
    // The segment table holds one length byte per segment. Three segments of 255, 255 and 10 give
    // a body of 520 bytes and a page of 27 + 3 + 520 = 550.
    for (size_t s = 0; s < segments; ++s) body += data[pos + 27 + s];
    size_t len = 27 + segments + body;
    if (bytes.size() - pos < len) return false;
    for (int b = 0; b < 4; ++b) data[pos + 14 + b] = static_cast<unsigned char>(serial >> (8 * b));
    // The checksum covers the whole page with its own field set to zero, so the field is cleared
    // first, and the new serial must already be in place.
    std::memset(data + pos + 22, 0, 4);
    uint32_t crc = OggCrc(data + pos, len);
    for (int b = 0; b < 4; ++b) data[pos + 22 + b] = static_cast<unsigned char>(crc >> (8 * b));
    pos += len;
  }
  return true;
}

bool WriteWav(const AudioBuffer& audio, const fs::path& path, std::string* error) {
  std::string bytes;
  if (!Encode(audio, SF_FORMAT_WAV | SF_FORMAT_PCM_16, -1, bytes, error)) return false;
  std::string failure;
  // Success is judged by the failure text staying empty, not by the return value.
  WriteFileIfChanged(path, bytes, &failure);
  if (failure.empty()) return true;
  if (error) *error = failure;
  return false;
}

bool WriteOgg(const AudioBuffer& audio, const fs::path& path, double quality, uint32_t streamId, std::string* error) {
  std::string bytes;
  if (!Encode(audio, SF_FORMAT_OGG | SF_FORMAT_VORBIS, quality, bytes, error)) return false;
  if (!SetOggSerial(bytes, streamId)) {
    if (error) *error = "libsndfile wrote a broken Ogg stream";
    return false;
  }
  std::string failure;
  WriteFileIfChanged(path, bytes, &failure);
  if (failure.empty()) return true;
  if (error) *error = failure;
  return false;
}

bool ReadAudio(const fs::path& path, AudioBuffer& out, std::string* error) {
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  if (!f) {
    if (error) *error = path.string() + ": " + sf_strerror(nullptr);
    return false;
  }
  out.channels = info.channels;
  out.samples.assign(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels), 0.0f);
  sf_count_t got = sf_readf_float(f, out.samples.data(), info.frames);
  sf_close(f);
  // Trims the zero-filled tail when fewer frames were decoded than the header announced.
  out.samples.resize(static_cast<size_t>(got) * static_cast<size_t>(info.channels));
  return true;
}

AudioStats Analyse(const AudioBuffer& audio) {
  AudioStats st;
  size_t frames = audio.frames();
  if (frames == 0) return st;
  double sum = 0;
  for (float v : audio.samples) {
    double a = std::fabs(v);
    st.peak = std::max(st.peak, a);
    sum += static_cast<double>(v) * v;
    if (a >= 0.99997) ++st.clipped;
  }
  // Silence has no logarithm, so it is reported as -200. A peak of 0.5 gives about -6 dB.
  st.peakDb = st.peak > 0 ? 20 * std::log10(st.peak) : -200;
  double rms = std::sqrt(sum / static_cast<double>(audio.samples.size()));
  st.rmsDb = rms > 0 ? 20 * std::log10(rms) : -200;
  if (frames >= 4) {
    // Steps and bends near the seam go into log-spaced bins (a tenth of a decibel wide), which
    // is plenty to find a high percentile without keeping millions of values.
    constexpr int kBins = 1600;
    // Maps -160 to 0 dB onto bins 0 to 1599: a step of 0.1 is -20 dB and lands in bin 1400.
    // Anything louder than the range goes into the last bin.
    auto bin = [](double v) {
      if (v <= 1e-8) return 0;
      int b = static_cast<int>((20 * std::log10(v) + 160) * 10);
      return std::clamp(b, 0, kBins - 1);
    };
    auto value = [](int b) { return std::pow(10.0, (b / 10.0 - 160) / 20); };
    std::vector<size_t> jumps(kBins, 0), bends(kBins, 0);
    size_t count = 0;
    int ch = audio.channels;
    double seamJump = 0, seamBend = 0;
    for (int c = 0; c < ch; ++c) {
      auto at = [&](size_t i) { return static_cast<double>(audio.samples[(i % frames) * ch + c]); };
      // The second either side of the seam: what the sound is doing where it joins.
      size_t window = std::min(frames / 2, static_cast<size_t>(kSampleRate));
      // Counts one step and one change of slope from three neighbouring frames. The loops below
      // stop before a triple would cross the seam, so the seam is not part of what it is compared
      // with.
      auto add = [&](size_t i) {
        double a = at(i), b = at(i + 1), d = at(i + 2);
        jumps[bin(std::fabs(b - a))]++;
        bends[bin(std::fabs(d - 2 * b + a))]++;
        ++count;
      };
      for (size_t i = 0; i + 2 < window; ++i) add(i);
      for (size_t i = frames - window; i + 2 < frames; ++i) add(i);
      seamJump = std::max(seamJump, std::fabs(at(0) - at(frames - 1)));
      // The slope can break at either end of the join, so the bend is taken around the last frame
      // and around the first, and the larger one counts.
      seamBend = std::max({seamBend, std::fabs(at(0) - 2 * at(frames - 1) + at(frames - 2)),
                           std::fabs(at(1) - 2 * at(0) + at(frames - 1))});
    }
    // Against the 99.9th percentile of the steps around it: a click stands far above it.
    auto high = [&](const std::vector<size_t>& hist) {
      // With 88196 entries the target is 88108, leaving the top 88 out; below 1000 entries it is
      // the maximum. The upper edge of the bin is returned, which is above zero, so the divisions
      // below work even for silence.
      size_t want = count - count / 1000, seen = 0;
      for (int b = 0; b < kBins; ++b) {
        seen += hist[b];
        if (seen >= want) return std::max(1e-12, value(b + 1));
      }
      return 1e-12;
    };
    st.seamJump = seamJump / high(jumps);
    st.seamBend = seamBend / high(bends);
  }
  return st;
}

}  // namespace tools::synth
