#pragma once
// Signal pieces of the synthesiser: a seeded random source, oscillators, filters, noise colours,
// echo and reverb. Everything is plain double arithmetic with no time or thread dependence, so
// the same source always renders to the same samples.
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tools::synth {

inline constexpr int kSampleRate = 44100;
inline constexpr double kPi = 3.14159265358979323846;

// SplitMix64: tiny, fast, and good enough for noise; seeded per layer and per note.
class Random {
 public:
  explicit Random(uint64_t seed = 1) : state_(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  double Uniform() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }  // [0, 1)
  double Bipolar() { return Uniform() * 2.0 - 1.0; }
  double Range(double lo, double hi) { return lo + (hi - lo) * Uniform(); }

 private:
  uint64_t state_;
};

uint64_t MixSeed(uint64_t a, uint64_t b);

// Band-limited steps for saw and pulse waves (polyBLEP): keeps high notes from aliasing.
double PolyBlep(double phase, double dt);

enum class Wave { Sine, Triangle, Saw, Square };
// One sample of a wave at `phase` (0..1) advancing `dt` cycles per sample.
double WaveSample(Wave wave, double phase, double dt, double pulseWidth = 0.5);

// A second-order filter (the usual cookbook designs).
enum class FilterType { Lowpass, Highpass, Bandpass, Notch, Peak, LowShelf, HighShelf };
std::optional<FilterType> FilterTypeFromName(std::string_view name);

class Biquad {
 public:
  void Set(FilterType type, double freq, double q, double gainDb = 0);
  double Process(double x) {
    double y = b0_ * x + z1_;
    z1_ = b1_ * x - a1_ * y + z2_;
    z2_ = b2_ * x - a2_ * y;
    return y;
  }
  void Reset() { z1_ = z2_ = 0; }

 private:
  double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
  double z1_ = 0, z2_ = 0;
};

// Pink noise from white (Paul Kellet's economy filter), brown as leaky-integrated white.
class PinkFilter {
 public:
  double Process(double white);

 private:
  double b0_ = 0, b1_ = 0, b2_ = 0;
};

class BrownFilter {
 public:
  double Process(double white) {
    state_ = state_ * 0.996 + white * 0.063;
    return state_ * 1.4;
  }

 private:
  double state_ = 0;
};

// Removes any offset a distortion leaves (a gentle 10 Hz high-pass).
class DcBlocker {
 public:
  double Process(double x) {
    double y = x - x1_ + 0.99857 * y1_;
    x1_ = x;
    y1_ = y;
    return y;
  }

 private:
  double x1_ = 0, y1_ = 0;
};

// Formants of five vowels (three bands each: frequency, bandwidth, level).
struct Formant {
  std::array<double, 3> freq, width, gain;
};
std::optional<Formant> VowelFormant(std::string_view vowel);
Formant MixFormants(const Formant& a, const Formant& b, double t);

// "A4" -> 440, "C#5", "Eb3". MIDI 69 is A4.
std::optional<int> NoteNumber(std::string_view name);
inline double MidiToHz(double midi) { return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0); }

// A stereo effect run sample by sample.
class StereoEffect {
 public:
  virtual ~StereoEffect() = default;
  virtual void Process(double& l, double& r) = 0;
  // How long (seconds) the effect keeps sounding after its input stops.
  virtual double Tail() const = 0;
};

// Feedback echo with a darkening feedback path; the right side can be offset for width.
class Echo : public StereoEffect {
 public:
  Echo(double delay, double feedback, double mix, double damp, double spread);
  void Process(double& l, double& r) override;
  double Tail() const override;

 private:
  std::vector<double> bufL_, bufR_;
  size_t posL_ = 0, posR_ = 0;
  double feedback_, mix_, damp_, lpL_ = 0, lpR_ = 0, delay_;
};

// A Schroeder-Moorer room (the well-known "freeverb" layout): eight damped combs, four allpasses.
class Reverb : public StereoEffect {
 public:
  Reverb(double size, double damp, double mix, double width, double predelay, double dry = 1.0);
  void Process(double& l, double& r) override;
  double Tail() const override;

 private:
  struct Comb {
    std::vector<double> buf;
    size_t pos = 0;
    double store = 0;
  };
  struct Allpass {
    std::vector<double> buf;
    size_t pos = 0;
  };
  std::array<Comb, 8> combL_, combR_;
  std::array<Allpass, 4> apL_, apR_;
  std::vector<double> pre_;
  size_t prePos_ = 0;
  double feedback_, damp_, wet1_, wet2_, dry_, size_;
};

// Mono filter, drive, or gain as a stereo effect for master chains.
class FilterEffect : public StereoEffect {
 public:
  FilterEffect(FilterType type, double freq, double q, double gainDb);
  void Process(double& l, double& r) override {
    l = left_.Process(l);
    r = right_.Process(r);
  }
  double Tail() const override { return 0.05; }

 private:
  Biquad left_, right_;
};

class DriveEffect : public StereoEffect {
 public:
  explicit DriveEffect(double amount) : amount_(amount) {}
  void Process(double& l, double& r) override {
    l = std::tanh(l * amount_) / std::tanh(amount_);
    r = std::tanh(r * amount_) / std::tanh(amount_);
  }
  double Tail() const override { return 0; }

 private:
  double amount_;
};

// A soft knee that keeps peaks of a busy mix in check before normalising.
class LimiterEffect : public StereoEffect {
 public:
  explicit LimiterEffect(double threshold) : threshold_(threshold) {}
  void Process(double& l, double& r) override {
    l = Soft(l);
    r = Soft(r);
  }
  double Tail() const override { return 0; }

 private:
  double Soft(double x) const {
    double a = std::fabs(x);
    if (a <= threshold_) return x;
    double over = a - threshold_, room = 1.0 - threshold_;
    double y = threshold_ + room * std::tanh(over / room);
    return x < 0 ? -y : y;
  }
  double threshold_;
};

}  // namespace tools::synth
