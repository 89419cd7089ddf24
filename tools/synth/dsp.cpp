/*
 * Implements the oscillators, filters, formant tables, note parsing and room effects that the
 * synthesiser runs one sample at a time. Oscillators are pure functions of phase and step, while
 * filters and effects carry state between calls, so their samples must be fed in order. Echo and
 * Reverb size their delay lines in the constructor, and Process then reads each slot before
 * overwriting it. Tail estimates how long they ring on.
 */
#include "tools/synth/dsp.h"

#include <algorithm>
#include <cctype>

namespace tools::synth {

// Scrambles the second value before combining, so the order of the arguments matters and a second
// value of 0 still changes the first.
uint64_t MixSeed(uint64_t a, uint64_t b) {
  Random r(a ^ (b * 0xD6E8FEB86659FD93ull + 0x9E3779B97F4A7C15ull));
  return r.Next();
}

// A correction for the sample on either side of a jump, with zero elsewhere. With dt 0.1 it gives
// -0.25 at phase 0.05 and 0.25 at 0.95. It is sized for an upward step of 2, so callers add it at
// rising edges and subtract it at falling ones.
double PolyBlep(double t, double dt) {
  if (dt <= 0) return 0;
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0;
}

// The phase must already be wrapped to 0..1, since nothing here wraps it.
double WaveSample(Wave wave, double phase, double dt, double pw) {
  switch (wave) {
    case Wave::Sine:
      return std::sin(2.0 * kPi * phase);
    case Wave::Triangle: {
      // Rises from 0 to 1 at a quarter cycle, falls through 0 at the half to -1 at three quarters,
      // then returns to 0. It has no jumps, so no step correction is applied.
      double v = 4.0 * phase;
      if (phase < 0.25) return v;
      if (phase < 0.75) return 2.0 - v;
      return v - 4.0;
    }
    case Wave::Saw:
      return (2.0 * phase - 1.0) - PolyBlep(phase, dt);
    case Wave::Square: {
      pw = std::clamp(pw, 0.02, 0.98);
      double v = phase < pw ? 1.0 : -1.0;
      v += PolyBlep(phase, dt);
      // Moves the phase so that the falling edge sits at 0. With a width of 0.25, phase 0.2
      // becomes 0.95, just before the edge.
      double shifted = phase - pw;
      if (shifted < 0) shifted += 1.0;
      v -= PolyBlep(shifted, dt);
      return v;
    }
  }
  return 0;
}

std::optional<FilterType> FilterTypeFromName(std::string_view name) {
  if (name == "lowpass") return FilterType::Lowpass;
  if (name == "highpass") return FilterType::Highpass;
  if (name == "bandpass") return FilterType::Bandpass;
  if (name == "notch") return FilterType::Notch;
  if (name == "peak") return FilterType::Peak;
  if (name == "lowshelf") return FilterType::LowShelf;
  if (name == "highshelf") return FilterType::HighShelf;
  return std::nullopt;
}

// Replaces the coefficients but leaves the delay state alone, so a filter can be retuned while it
// sounds. The frequency is held between 10 and 19845 Hz, below half the sample rate, and the floor
// on q keeps the division for alpha finite.
void Biquad::Set(FilterType type, double freq, double q, double gainDb) {
  freq = std::clamp(freq, 10.0, kSampleRate * 0.45);
  q = std::max(q, 0.05);
  double w0 = 2.0 * kPi * freq / kSampleRate;
  double cw = std::cos(w0), sw = std::sin(w0);
  double alpha = sw / (2.0 * q);
  // The square root of the linear gain, used only by the peak and shelf types. For +12 dB it is
  // about 2, and the peak reaches its square, about 4.
  double A = std::pow(10.0, gainDb / 40.0);
  double b0 = 1, b1 = 0, b2 = 0, a0 = 1, a1 = 0, a2 = 0;
  switch (type) {
    case FilterType::Lowpass:
      b0 = (1 - cw) / 2, b1 = 1 - cw, b2 = (1 - cw) / 2, a0 = 1 + alpha, a1 = -2 * cw, a2 = 1 - alpha;
      break;
    case FilterType::Highpass:
      b0 = (1 + cw) / 2, b1 = -(1 + cw), b2 = (1 + cw) / 2, a0 = 1 + alpha, a1 = -2 * cw, a2 = 1 - alpha;
      break;
    case FilterType::Bandpass:  // 0 dB at the centre
      b0 = alpha, b1 = 0, b2 = -alpha, a0 = 1 + alpha, a1 = -2 * cw, a2 = 1 - alpha;
      break;
    case FilterType::Notch:
      b0 = 1, b1 = -2 * cw, b2 = 1, a0 = 1 + alpha, a1 = -2 * cw, a2 = 1 - alpha;
      break;
    case FilterType::Peak:
      b0 = 1 + alpha * A, b1 = -2 * cw, b2 = 1 - alpha * A, a0 = 1 + alpha / A, a1 = -2 * cw, a2 = 1 - alpha / A;
      break;
    case FilterType::LowShelf: {
      double s = 2 * std::sqrt(A) * alpha;
      b0 = A * ((A + 1) - (A - 1) * cw + s), b1 = 2 * A * ((A - 1) - (A + 1) * cw), b2 = A * ((A + 1) - (A - 1) * cw - s);
      a0 = (A + 1) + (A - 1) * cw + s, a1 = -2 * ((A - 1) + (A + 1) * cw), a2 = (A + 1) + (A - 1) * cw - s;
      break;
    }
    case FilterType::HighShelf: {
      double s = 2 * std::sqrt(A) * alpha;
      b0 = A * ((A + 1) + (A - 1) * cw + s), b1 = -2 * A * ((A - 1) + (A + 1) * cw), b2 = A * ((A + 1) + (A - 1) * cw - s);
      a0 = (A + 1) - (A - 1) * cw + s, a1 = 2 * ((A - 1) - (A + 1) * cw), a2 = (A + 1) - (A - 1) * cw - s;
      break;
    }
  }
  // Dividing by a0 here lets Process leave that term out for each sample.
  b0_ = b0 / a0, b1_ = b1 / a0, b2_ = b2 / a0, a1_ = a1 / a0, a2_ = a2 / a0;
}

// Sums three leaky integrators with different decay rates and some of the raw input, which
// together approximate a pink slope. The last factor scales the sum down.
double PinkFilter::Process(double white) {
  b0_ = 0.99765 * b0_ + white * 0.0990460;
  b1_ = 0.96300 * b1_ + white * 0.2965164;
  b2_ = 0.57000 * b2_ + white * 1.0526913;
  return (b0_ + b1_ + b2_ + white * 0.1848) * 0.25;
}

std::optional<Formant> VowelFormant(std::string_view v) {
  // Bright, slightly small-throated values: cartoon creatures rather than adult speakers.
  if (v == "a") return Formant{{800, 1200, 2800}, {90, 110, 160}, {1.0, 0.55, 0.25}};
  if (v == "e") return Formant{{480, 1900, 2700}, {70, 110, 150}, {1.0, 0.45, 0.3}};
  if (v == "i") return Formant{{300, 2300, 3100}, {60, 120, 170}, {1.0, 0.35, 0.3}};
  if (v == "o") return Formant{{500, 850, 2600}, {80, 90, 150}, {1.0, 0.6, 0.15}};
  if (v == "u") return Formant{{340, 720, 2500}, {60, 80, 140}, {1.0, 0.35, 0.1}};
  return std::nullopt;
}

Formant MixFormants(const Formant& a, const Formant& b, double t) {
  Formant f;
  for (int i = 0; i < 3; ++i) {
    // Frequency moves by ratio, so it glides evenly in pitch: halfway from 800 to 300 Hz is about
    // 490, not 550. This needs nonzero frequencies; width and gain move linearly.
    f.freq[i] = a.freq[i] * std::pow(b.freq[i] / a.freq[i], t);
    f.width[i] = a.width[i] + (b.width[i] - a.width[i]) * t;
    f.gain[i] = a.gain[i] + (b.gain[i] - a.gain[i]) * t;
  }
  return f;
}

// Takes a letter in either case, any run of sharps and flats, an optional minus and exactly one
// octave digit. C#5 gives (5 + 1) * 12 + 1 = 73 and C-1 gives 0, while C10 is rejected.
std::optional<int> NoteNumber(std::string_view name) {
  if (name.size() < 2) return std::nullopt;
  static const int base[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
  if (letter < 'A' || letter > 'G') return std::nullopt;
  int semis = base[letter - 'A'];
  size_t i = 1;
  while (i < name.size() && (name[i] == '#' || name[i] == 'b')) semis += name[i++] == '#' ? 1 : -1;
  if (i >= name.size()) return std::nullopt;
  bool negative = false;
  if (name[i] == '-') negative = true, ++i;
  if (i >= name.size() || i + 1 < name.size() || !std::isdigit(static_cast<unsigned char>(name[i]))) return std::nullopt;
  int octave = (name[i] - '0') * (negative ? -1 : 1);
  return (octave + 1) * 12 + semis;
}

Echo::Echo(double delay, double feedback, double mix, double damp, double spread)
    : feedback_(std::clamp(feedback, 0.0, 0.95)), mix_(mix), damp_(std::clamp(damp, 0.0, 0.99)), delay_(delay) {
  // A delay of 0.25 s makes 11025 slots. At least one slot is kept, because Process takes the
  // position modulo the length.
  size_t n = static_cast<size_t>(std::max(1.0, delay * kSampleRate));
  bufL_.assign(n, 0.0);
  bufR_.assign(static_cast<size_t>(std::max(1.0, (delay + spread) * kSampleRate)), 0.0);
}

void Echo::Process(double& l, double& r) {
  double dl = bufL_[posL_], dr = bufR_[posR_];
  // The low-pass acts only on what is fed back, so the first repeat is as bright as the input and
  // later ones grow darker. A damp of 0 leaves the repeats unchanged.
  lpL_ = dl + (lpL_ - dl) * damp_;
  lpR_ = dr + (lpR_ - dr) * damp_;
  bufL_[posL_] = l + lpL_ * feedback_;
  bufR_[posR_] = r + lpR_ * feedback_;
  posL_ = (posL_ + 1) % bufL_.size();
  posR_ = (posR_ + 1) % bufR_.size();
  l += dl * mix_;
  r += dr * mix_;
}

double Echo::Tail() const {
  if (feedback_ <= 0.001) return delay_ * 2;
  // Counts the repeats until the level falls to a thousandth (-60 dB), plus one. A 0.25 s delay
  // with feedback 0.5 gives about 11 * 0.25 = 2.7 s. The early return above keeps a feedback of 0
  // away from the logarithm.
  return std::min(12.0, delay_ * (std::log(0.001) / std::log(feedback_) + 1));
}

Reverb::Reverb(double size, double damp, double mix, double width, double predelay, double dry) : size_(size) {
  static const int combTuning[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
  static const int apTuning[4] = {556, 441, 341, 225};
  const int spread = 23;
  for (int i = 0; i < 8; ++i) {
    combL_[i].buf.assign(combTuning[i], 0.0);
    // The right side's delay lines are 23 samples longer, so the two outputs differ although both
    // are fed the same mono input.
    combR_[i].buf.assign(combTuning[i] + spread, 0.0);
  }
  for (int i = 0; i < 4; ++i) {
    apL_[i].buf.assign(apTuning[i], 0.0);
    apR_[i].buf.assign(apTuning[i] + spread, 0.0);
  }
  size = std::clamp(size, 0.0, 1.0);
  // Maps size 0..1 to a feedback of 0.7..0.98, below 1 so that the combs die away.
  feedback_ = size * 0.28 + 0.7;
  damp_ = std::clamp(damp, 0.0, 1.0) * 0.4;
  double wet = mix * 3.0;
  width = std::clamp(width, 0.0, 1.0);
  // At width 1 each side hears only its own output; at width 0 both get half of each, which makes
  // the wet part mono.
  wet1_ = wet * (width / 2 + 0.5);
  wet2_ = wet * ((1 - width) / 2);
  dry_ = dry;
  pre_.assign(static_cast<size_t>(std::max(1.0, predelay * kSampleRate)), 0.0);
}

void Reverb::Process(double& l, double& r) {
  double in = pre_[prePos_];
  pre_[prePos_] = (l + r) * 0.015;
  prePos_ = (prePos_ + 1) % pre_.size();
  double outL = 0, outR = 0;
  auto comb = [this](Comb& c, double x) {
    double y = c.buf[c.pos];
    c.store = y * (1 - damp_) + c.store * damp_;
    c.buf[c.pos] = x + c.store * feedback_;
    c.pos = (c.pos + 1) % c.buf.size();
    return y;
  };
  auto allpass = [](Allpass& a, double x) {
    double b = a.buf[a.pos];
    double y = -x + b;
    a.buf[a.pos] = x + b * 0.5;
    a.pos = (a.pos + 1) % a.buf.size();
    return y;
  };
  // The combs run in parallel and are summed to build the decay; the allpasses then run in series
  // to thicken it.
  for (int i = 0; i < 8; ++i) {
    outL += comb(combL_[i], in);
    outR += comb(combR_[i], in);
  }
  for (int i = 0; i < 4; ++i) {
    outL = allpass(apL_[i], outL);
    outR = allpass(apR_[i], outR);
  }
  double nl = l * dry_ + outL * wet1_ + outR * wet2_;
  double nr = r * dry_ + outR * wet1_ + outL * wet2_;
  l = nl;
  r = nr;
}

double Reverb::Tail() const {
  // The combs fall by their feedback once per loop (~1400 samples): time to lose 60 dB.
  double loops = std::log(0.001) / std::log(feedback_);
  return std::min(10.0, loops * 1400.0 / kSampleRate + pre_.size() / static_cast<double>(kSampleRate));
}

// Both sides get the same coefficients but need separate filters, because each keeps the history
// of its own channel.
FilterEffect::FilterEffect(FilterType type, double freq, double q, double gainDb) {
  left_.Set(type, freq, q, gainDb);
  right_.Set(type, freq, q, gainDb);
}

}  // namespace tools::synth
