/*
 * Reads one layer of a sound from JSON into a LayerSpec, works out where its copies sit in time,
 * and renders them to mono samples. ParseLayer comes first, then ExpandLayer, whose instances go
 * one by one to RenderInstance; a layer that fills a whole loop goes to RenderPeriodic instead.
 * Both renderers check what the layer needs, fill a Core and hand it to RunCore, which holds the
 * one sample loop. Curves and envelopes are kept in the layer's own time, and the context's speed
 * converts between that and real seconds. Random draws come from generators seeded from the
 * context, layer and copy seeds.
 */
#include "tools/synth/layer.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace tools::synth {

namespace {

using Json = nlohmann::json;

// A leading underscore marks a key as a note to the reader, so "_why" passes the unknown field
// check.
bool IsComment(const std::string& k) { return !k.empty() && k[0] == '_'; }

// Gathers errors for one layer while parsing goes on, so one run can report several mistakes. It
// holds references, so the place string and the error list must outlive it. The getters return
// true only when a value was accepted; an absent key gives false without an error.
struct Reader {
  const std::string& place;
  std::vector<std::string>& errors;
  bool ok = true;

  void Fail(const std::string& where, const std::string& msg) {
    ok = false;
    errors.push_back(place + (where.empty() ? "" : " " + where) + ": " + msg);
  }
  // Leaves out untouched when the key is absent, is not a number or falls outside lo..hi (both
  // ends allowed), so the default in the spec survives.
  bool Number(const Json& o, const char* key, double& out, const std::string& where, double lo = -1e9, double hi = 1e9) {
    if (!o.contains(key)) return false;
    const Json& v = o[key];
    if (!v.is_number()) {
      Fail(where, std::string("\"") + key + "\" must be a number");
      return false;
    }
    double x = v.get<double>();
    if (x < lo || x > hi) {
      Fail(where, std::string("\"") + key + "\" must lie in " + std::to_string(lo) + ".." + std::to_string(hi));
      return false;
    }
    out = x;
    return true;
  }
  // Frequencies pass true for both flags; the other curves pass false for both.
  bool ParamField(const Json& o, const char* key, Param& out, bool exponential, bool notes, const std::string& where) {
    if (!o.contains(key)) return false;
    std::string error;
    if (!ParseParam(o[key], exponential, notes, out, error)) {
      Fail(where, std::string("\"") + key + "\": " + error);
      return false;
    }
    return true;
  }
  // Reports each key outside the list instead of ignoring it, so a misspelt field shows up as an
  // error and not as a silent default.
  void Known(const Json& o, std::initializer_list<const char*> keys, const std::string& where) {
    std::set<std::string> allowed(keys.begin(), keys.end());
    for (auto it = o.begin(); it != o.end(); ++it)
      if (!allowed.count(it.key()) && !IsComment(it.key())) Fail(where, "unknown field \"" + it.key() + "\"");
  }
};

std::optional<Source> SourceFromName(const std::string& n) {
  if (n == "sine") return Source::Sine;
  if (n == "triangle") return Source::Triangle;
  if (n == "saw") return Source::Saw;
  if (n == "square" || n == "pulse") return Source::Square;
  if (n == "white" || n == "noise") return Source::White;
  if (n == "pink") return Source::Pink;
  if (n == "brown") return Source::Brown;
  if (n == "crackle") return Source::Crackle;
  if (n == "pluck") return Source::Pluck;
  return std::nullopt;
}

// Returns false when the filter cannot be used at all. A bad freq, q or gain still returns true,
// but it has cleared r.ok, so ParseLayer fails in the end anyway.
bool ParseFilter(const Json& f, FilterSpec& out, Reader& r, const std::string& where) {
  if (!f.is_object() || !f.contains("type") || !f["type"].is_string()) {
    r.Fail(where, "a filter is {\"type\": ..., ...}");
    return false;
  }
  std::string type = f["type"].get<std::string>();
  if (type == "formant") {
    r.Known(f, {"type", "vowel"}, where);
    out.formant = true;
    if (!f.contains("vowel")) {
      r.Fail(where, "a formant filter needs a \"vowel\"");
      return false;
    }
    const Json& v = f["vowel"];
    auto vowel = [&](const Json& x) -> std::optional<Formant> {
      if (!x.is_string()) return std::nullopt;
      return VowelFormant(x.get<std::string>());
    };
    if (v.is_string()) {
      auto fm = vowel(v);
      if (!fm) {
        r.Fail(where, "unknown vowel " + v.dump() + " (a, e, i, o, u)");
        return false;
      }
      // A bare vowel is shorthand for a single point at time 0, which RunCore treats as a fixed
      // filter and tunes once.
      out.vowels = {{0.0, *fm}};
    } else if (v.is_array() && !v.empty()) {
      for (const auto& p : v) {
        std::optional<Formant> fm;
        if (p.is_array() && p.size() == 2 && p[0].is_number()) fm = vowel(p[1]);
        if (!fm) {
          r.Fail(where, "vowel points are [time, \"a\"|\"e\"|\"i\"|\"o\"|\"u\"], got " + p.dump());
          return false;
        }
        out.vowels.push_back({p[0].get<double>(), *fm});
      }
    } else {
      r.Fail(where, "\"vowel\" is a vowel or a list of [time, vowel]");
      return false;
    }
    return true;
  }
  auto ft = FilterTypeFromName(type);
  if (!ft) {
    r.Fail(where, "unknown filter type \"" + type + "\"");
    return false;
  }
  r.Known(f, {"type", "freq", "ratio", "q", "gain"}, where);
  out.type = *ft;
  r.ParamField(f, "freq", out.freq, true, true, where);
  double ratio = 0;
  if (r.Number(f, "ratio", ratio, where, 0.01, 100)) out.ratio = ratio;
  // Both may be given: ratio then sets the cutoff and freq only its movement. A ratio rejected for
  // its range counts as missing here, so without freq it brings this second message too.
  if (!f.contains("freq") && !out.ratio) r.Fail(where, "a filter needs \"freq\" or \"ratio\"");
  r.ParamField(f, "q", out.q, false, false, where);
  r.Number(f, "gain", out.gainDb, where, -48, 48);
  return true;
}

}  // namespace

// Resets out, then reads each field on its own, so a bad one does not hide later ones; only a
// non-object stops at once. After a false return, out may be partly filled and errors holds the
// reasons.
bool ParseLayer(const Json& j, LayerSpec& out, const std::string& place, std::vector<std::string>& errors) {
  Reader r{place, errors};
  out = LayerSpec{};
  if (!j.is_object()) {
    r.Fail("", "a layer is an object");
    return false;
  }
  r.Known(j, {"osc", "freq", "ratio", "detune", "bend", "pw", "fm", "start", "duration", "gain", "db", "env", "amp",
              "vibrato", "jitter", "tremolo", "filter", "filters", "drive", "pan", "pluck", "repeat", "scatter",
              "continuous", "seed"},
          "");
  if (j.contains("osc")) {
    auto s = j["osc"].is_string() ? SourceFromName(j["osc"].get<std::string>()) : std::nullopt;
    if (!s) r.Fail("", "unknown \"osc\" " + j["osc"].dump());
    else out.source = *s;
  }
  // Goes through a local so that out.freq stays empty when the key is absent or bad; BaseFreq
  // takes an empty freq as the cue to use the note's pitch.
  Param freq;
  if (r.ParamField(j, "freq", freq, true, true, "")) out.freq = freq;
  r.Number(j, "ratio", out.ratio, "", 0.001, 1000);
  r.Number(j, "detune", out.detune, "", -2400, 2400);
  r.ParamField(j, "bend", out.bend, false, false, "");
  r.ParamField(j, "pw", out.pw, false, false, "");
  if (j.contains("fm")) {
    const Json& fm = j["fm"];
    if (!fm.is_object()) r.Fail("fm", "is {\"ratio\": R, \"index\": I}");
    else {
      r.Known(fm, {"ratio", "index"}, "fm");
      out.fm = true;
      r.Number(fm, "ratio", out.fmRatio, "fm", 0.01, 100);
      r.ParamField(fm, "index", out.fmIndex, false, false, "fm");
    }
  }
  r.Number(j, "start", out.start, "", 0, 3600);
  double d = 0;
  if (r.Number(j, "duration", d, "", 0.0005, 3600)) out.duration = d;
  r.ParamField(j, "gain", out.gain, false, false, "");
  double db = 0;
  // Read after "gain", so it replaces it, curve included, when both are present. For example -6 dB
  // becomes 10^(-0.3), about 0.501.
  if (r.Number(j, "db", db, "", -120, 24)) out.gain = Param::Constant(std::pow(10.0, db / 20.0));
  if (j.contains("env")) {
    const Json& e = j["env"];
    if (!e.is_object()) r.Fail("env", "is {\"attack\", \"hold\", \"decay\", \"sustain\", \"release\", \"curve\"}");
    else {
      r.Known(e, {"attack", "hold", "decay", "sustain", "release", "curve"}, "env");
      r.Number(e, "attack", out.env.attack, "env", 0, 60);
      r.Number(e, "hold", out.env.hold, "env", 0, 60);
      r.Number(e, "decay", out.env.decay, "env", 0, 60);
      r.Number(e, "sustain", out.env.sustain, "env", 0, 1);
      r.Number(e, "release", out.env.release, "env", 0, 60);
      r.Number(e, "curve", out.env.curve, "env", 0.2, 12);
    }
  }
  Param amp;
  if (r.ParamField(j, "amp", amp, false, false, "")) out.amp = amp;
  // A null delay means the modulation has none, and "delay" is then reported as an unknown field.
  auto mod = [&](const char* key, double& rate, double& depth, double* delay) {
    if (!j.contains(key)) return;
    const Json& m = j[key];
    if (!m.is_object()) {
      r.Fail(key, "is {\"rate\": Hz, \"depth\": ...}");
      return;
    }
    if (delay) r.Known(m, {"rate", "depth", "delay"}, key);
    else r.Known(m, {"rate", "depth"}, key);
    r.Number(m, "rate", rate, key, 0, 2000);
    r.Number(m, "depth", depth, key, 0, 48);
    if (delay) r.Number(m, "delay", *delay, key, 0, 60);
  };
  mod("vibrato", out.vibRate, out.vibDepth, &out.vibDelay);
  mod("jitter", out.jitRate, out.jitDepth, nullptr);
  mod("tremolo", out.tremRate, out.tremDepth, nullptr);
  // The shared limit of 48 suits depths in semitones. Tremolo scales the level by as little as 1 -
  // depth, so a depth of 1.5 would reach -0.5 and flip the signal.
  if (out.tremDepth > 1) r.Fail("tremolo", "\"depth\" must lie in 0..1");
  auto addFilter = [&](const Json& f, const std::string& where) {
    FilterSpec filter;
    if (ParseFilter(f, filter, r, where)) out.filters.push_back(std::move(filter));
  };
  // The single filter goes ahead of the list, and the order matters because RunCore feeds each
  // filter's output into the next.
  if (j.contains("filter")) addFilter(j["filter"], "filter");
  if (j.contains("filters")) {
    if (!j["filters"].is_array()) r.Fail("filters", "is a list of filters");
    else
      for (size_t i = 0; i < j["filters"].size(); ++i) addFilter(j["filters"][i], "filters[" + std::to_string(i) + "]");
  }
  r.Number(j, "drive", out.drive, "", 0, 100);
  r.Number(j, "pan", out.pan, "", -1, 1);
  if (j.contains("pluck")) {
    const Json& p = j["pluck"];
    if (!p.is_object()) r.Fail("pluck", "is {\"decay\": s, \"bright\": 0..1}");
    else {
      r.Known(p, {"decay", "bright"}, "pluck");
      r.Number(p, "decay", out.pluckDecay, "pluck", 0.01, 30);
      r.Number(p, "bright", out.pluckBright, "pluck", 0, 1);
    }
  }
  if (j.contains("repeat")) {
    const Json& p = j["repeat"];
    if (!p.is_object()) r.Fail("repeat", "is {\"count\", \"every\", ...}");
    else {
      r.Known(p, {"count", "every", "pitch", "gain", "timeJitter", "pitchJitter"}, "repeat");
      double c = 0;
      // The cast drops any fraction, so 3.7 gives 3 copies. The lower limit of 1 keeps 0 free to
      // mean "no repeat".
      if (r.Number(p, "count", c, "repeat", 1, 500)) out.repeatCount = static_cast<int>(c);
      r.Number(p, "every", out.repeatEvery, "repeat", 0.0001, 60);
      r.Number(p, "pitch", out.repeatPitch, "repeat", 0.1, 10);
      r.Number(p, "gain", out.repeatGain, "repeat", 0, 10);
      r.Number(p, "timeJitter", out.repeatTimeJitter, "repeat", 0, 10);
      r.Number(p, "pitchJitter", out.repeatPitchJitter, "repeat", 0, 2);
    }
  }
  if (j.contains("scatter")) {
    const Json& p = j["scatter"];
    if (!p.is_object()) r.Fail("scatter", "is {\"count\", \"over\", ...}");
    else {
      r.Known(p, {"count", "over", "bias", "pitch", "gain", "pan"}, "scatter");
      double c = 0;
      if (r.Number(p, "count", c, "scatter", 1, 5000)) out.scatterCount = static_cast<int>(c);
      r.Number(p, "over", out.scatterOver, "scatter", 0, 3600);
      r.Number(p, "bias", out.scatterBias, "scatter", 0.1, 10);
      r.Number(p, "pan", out.scatterPanSpread, "scatter", 0, 1);
      auto range = [&](const char* key, double& lo, double& hi) {
        if (!p.contains(key)) return;
        const Json& v = p[key];
        if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) {
          r.Fail("scatter", std::string("\"") + key + "\" is [low, high]");
          return;
        }
        lo = v[0].get<double>(), hi = v[1].get<double>();
      };
      range("pitch", out.scatterPitchLo, out.scatterPitchHi);
      range("gain", out.scatterGainLo, out.scatterGainHi);
    }
  }
  // Stays unset when absent, so a caller can tell "not stated" from an explicit false.
  if (j.contains("continuous")) {
    if (!j["continuous"].is_boolean()) r.Fail("", "\"continuous\" is true or false");
    else out.continuous = j["continuous"].get<bool>();
  }
  double seed = 0;
  // The limit of 1e12 is far below 2^53, so a whole-number seed passes through the double exactly.
  if (r.Number(j, "seed", seed, "", 0, 1e12)) out.seed = static_cast<uint64_t>(seed);
  return r.ok;
}

// Scatter wins when both scatter and repeat are set; with neither, there is one plain copy.
// Placement draws use their own generator, apart from the seed each copy gets for its sound. Start
// times are divided by speed, so they come out in real seconds.
std::vector<LayerInstance> ExpandLayer(const LayerSpec& layer, const LayerContext& ctx) {
  uint64_t base = MixSeed(ctx.seed, layer.seed);
  std::vector<LayerInstance> out;
  Random rng(MixSeed(base, 0xE7));
  double start = layer.start / ctx.speed;
  if (layer.scatterCount > 0) {
    for (int k = 0; k < layer.scatterCount; ++k) {
      LayerInstance inst;
      // The bias bends where copies fall: a draw of 0.5 with bias 2 lands at 0.25 of the span.
      // Above 1 crowds copies toward the start, below 1 toward the end.
      inst.start = start + std::pow(rng.Uniform(), layer.scatterBias) * layer.scatterOver / ctx.speed;
      // Interpolates by ratio, so pitches spread evenly in octaves: from 0.5 to 2, a draw of 0.5
      // gives 0.5 * 4^0.5 = 1, not 1.25.
      inst.pitch = layer.scatterPitchLo * std::pow(layer.scatterPitchHi / layer.scatterPitchLo, rng.Uniform());
      inst.gain = rng.Range(layer.scatterGainLo, layer.scatterGainHi);
      inst.pan = std::clamp(layer.pan + rng.Bipolar() * layer.scatterPanSpread, -1.0, 1.0);
      inst.seed = MixSeed(base, 1000 + k);
      out.push_back(inst);
    }
  } else if (layer.repeatCount > 0) {
    double pitch = 1, gain = 1;
    for (int k = 0; k < layer.repeatCount; ++k) {
      LayerInstance inst;
      // Jitter is added to the exact grid time k * repeatEvery and not to the previous copy's
      // start, so errors do not pile up. It can push an early copy below zero, hence the clamp
      // that follows.
      inst.start = start + (k * layer.repeatEvery + rng.Bipolar() * layer.repeatTimeJitter) / ctx.speed;
      if (inst.start < 0) inst.start = 0;
      // The jitter is in semitones and stays out of the running pitch, so the steps themselves
      // remain exact: a repeatPitch of 0.9 gives 1, 0.9, 0.81 before jitter.
      inst.pitch = pitch * std::pow(2.0, rng.Bipolar() * layer.repeatPitchJitter / 12.0);
      inst.gain = gain;
      inst.pan = layer.pan;
      inst.seed = MixSeed(base, 1000 + k);
      out.push_back(inst);
      pitch *= layer.repeatPitch;
      gain *= layer.repeatGain;
    }
  } else {
    out.push_back({start, 1, 1, layer.pan, MixSeed(base, 1000)});
  }
  return out;
}

namespace {

// Gate length in the layer's own time (before the sound's speed is applied).
std::optional<double> GateTime(const LayerSpec& l, const LayerContext& ctx) {
  // The first rule that applies wins. The context's gate and default length are in real seconds,
  // so they are multiplied by speed here and divided again when the length in samples is worked
  // out.
  if (l.duration) return *l.duration;
  if (ctx.gate > 0) return ctx.gate * ctx.speed;
  // With no sustain the envelope reaches silence by itself, so its own stages give the length.
  if (l.env.sustain == 0) return l.env.attack + l.env.hold + l.env.decay;
  if (l.amp) return l.amp->EndTime();
  // Takes off the layer's start so that the gate closes at the sound's stated end: length 2, speed
  // 1 and start 0.5 leave 1.5. The release runs on after that.
  if (ctx.defaultLength > 0 && ctx.defaultLength * ctx.speed > l.start) return ctx.defaultLength * ctx.speed - l.start;
  return std::nullopt;
}

// The release fades from whatever level the gate caught, not from sustain. With attack 0.1 and
// gate 0.05 it starts at 0.5, so a short note does not jump.
double EnvLevel(const EnvSpec& e, double t, double gate) {
  auto held = [&](double u) {
    if (u < e.attack) return e.attack > 0 ? u / e.attack : 1.0;
    u -= e.attack;
    if (u < e.hold) return 1.0;
    u -= e.hold;
    // The curve makes the fall quick at first: with sustain 0.2 and curve 3, halfway through gives
    // 0.2 + 0.8 * 0.125 = 0.3. A zero decay never reaches this division, because u is not negative
    // here.
    if (u < e.decay) return e.sustain + (1 - e.sustain) * std::pow(1 - u / e.decay, e.curve);
    return e.sustain;
  };
  if (t < gate) return held(t);
  double level = held(gate);
  if (e.release <= 0) return 0;
  double x = (t - gate) / e.release;
  if (x >= 1) return 0;
  return level * std::pow(1 - x, e.curve);
}

// Smooth random wobble: values on a grid, eased between.
struct ValueNoise {
  std::vector<double> grid;
  bool wrap = false;
  // Takes a position in grid steps, not seconds. An empty grid gives 0, so a jitter depth without
  // a rate has no effect.
  double At(double pos) const {
    if (grid.empty()) return 0;
    double fl = std::floor(pos);
    long long i = static_cast<long long>(fl);
    double u = pos - fl;
    size_t n = grid.size();
    auto at = [&](long long k) {
      // The second modulo handles positions before zero: with 4 points, k = -1 gives index 3.
      if (wrap) return grid[static_cast<size_t>(((k % static_cast<long long>(n)) + n) % n)];
      return grid[static_cast<size_t>(std::clamp<long long>(k, 0, static_cast<long long>(n) - 1))];
    };
    // The easing has zero slope at each grid point, so the wobble has no corners there; u = 0.25
    // gives about 0.156.
    double s = u * u * (3 - 2 * u);
    return at(i) + (at(i + 1) - at(i)) * s;
  }
};

// Everything RunCore needs for one render. It only refers to the layer, context and instance, so
// they must outlive it. The modulation rates are copies because loop rendering rounds them while
// the layer stays as written.
struct Core {
  Core(const LayerSpec& layer, const LayerContext& context, const LayerInstance& instance)
      : l(layer), ctx(context), inst(instance) {}
  const LayerSpec& l;
  const LayerContext& ctx;
  const LayerInstance& inst;
  size_t n = 0;             // samples to produce
  long long firstIndex = 0; // sample index (relative to the layer's start) of output sample 0
  bool periodic = false;
  size_t loop = 0;          // periodic: loop length in samples
  double freqScale = 1;
  double gate = 0;          // in the layer's own time
  double vibRate = 0, tremRate = 0;
  double jitRateOverride = 0;
  ValueNoise jitter;
  std::vector<double> whiteTable, crackleTable;
};

// Turns a sample index into the layer time at which curves are read. In a loop, indexes wrap, also
// below zero: in a 2 second loop at speed 1, -0.5 becomes 1.5, so the warm-up reads the loop's
// end.
double ParamTime(const Core& c, long long index) {
  double t = static_cast<double>(index) / kSampleRate;
  if (c.periodic) {
    double L = static_cast<double>(c.loop) / kSampleRate;
    t = std::fmod(t, L);
    if (t < 0) t += L;
  }
  return t * c.ctx.speed;
}

// Pitch in Hz before bend, vibrato and jitter, which PitchSemis adds separately. Detune is in
// cents, so 440 Hz with detune 100 gives about 466.2.
double BaseFreq(const Core& c, double ts) {
  double base = c.l.freq ? c.l.freq->At(ts) : c.ctx.noteHz;
  return base * c.l.ratio * std::exp2(c.l.detune / 1200.0) * c.inst.pitch * c.ctx.pitch;
}

double PitchSemis(const Core& c, double ts) {
  double semis = c.l.bend.constant() ? c.l.bend.points[0].second : c.l.bend.At(ts);
  if (c.l.vibDepth > 0 && c.vibRate > 0) {
    // The delay is a fade-in, not a wait: with vibDelay 0.5, the vibrato has half its depth at
    // 0.25.
    double ramp = c.l.vibDelay > 0 ? std::min(1.0, ts / c.l.vibDelay) : 1.0;
    semis += c.l.vibDepth * ramp * std::sin(2 * kPi * c.vibRate * ts);
  }
  if (c.l.jitDepth > 0) semis += c.l.jitDepth * c.jitter.At(ts * (c.jitRateOverride > 0 ? c.jitRateOverride : c.l.jitRate));
  return semis;
}

// Makes c.n samples, each passing from pitch to source, filters, drive and level in that order.
// Oscillator, noise and filter state carry over from sample to sample, so samples must be made in
// sequence. On an error it returns c.n zeros and sets the message.
std::vector<double> RunCore(Core& c, std::string* error) {
  const LayerSpec& l = c.l;
  std::vector<double> out(c.n, 0.0);
  Random rng(c.inst.seed);
  PinkFilter pink;
  BrownFilter brown;
  double phase = 0, modPhase = 0, crackle = 0;

  // Plucked string: a delay line one period long, filled with a noise burst.
  std::vector<double> pluckLine;
  size_t pluckPos = 0;
  double pluckLoss = 1;
  if (l.source == Source::Pluck) {
    // The string's length is fixed from the pitch at time 0, so later bends and vibrato do not
    // move a plucked note.
    double f0 = BaseFreq(c, 0) * std::exp2(PitchSemis(c, 0) / 12.0);
    if (f0 <= 0) {
      if (error) *error = "a plucked string needs a pitch";
      return out;
    }
    size_t len = std::max<size_t>(2, static_cast<size_t>(std::lround(kSampleRate / f0)));
    pluckLine.resize(len);
    double lp = 0;
    for (auto& v : pluckLine) {
      double w = rng.Bipolar();
      // Softens the noise burst: brightness 1 gives a factor of 1 and leaves it raw, brightness 0
      // gives 0.15 and a dull start.
      lp += (w - lp) * (0.15 + 0.85 * l.pluckBright);
      v = lp;
    }
    // Loss per trip round the line, chosen so that the trips made in pluckDecay seconds multiply
    // to 0.001, or -60 dB. A 0.01 s period with decay 1 gives about 0.933 per trip over 100 trips.
    // The averaging in the loop takes off more from the highs.
    pluckLoss = std::pow(10.0, -3.0 * (static_cast<double>(len) / kSampleRate) / std::max(0.01, l.pluckDecay));
  }

  // Filters: one biquad each, three for a formant.
  struct Stage {
    const FilterSpec* filter;
    Biquad bq[3];
    bool dynamic;
    double gain[3] = {1, 1, 1};
  };
  std::vector<Stage> stages;
  bool pitchMoves = (l.freq && !l.freq->constant()) || !l.bend.constant() || l.vibDepth > 0 || l.jitDepth > 0;
  for (const auto& f : l.filters) {
    Stage s{&f, {}, false, {1, 1, 1}};
    // Only filters whose settings can move are retuned during the render. A ratio filter counts as
    // moving when the layer's pitch does.
    s.dynamic = f.formant ? f.vowels.size() > 1 : (!f.freq.constant() || !f.q.constant() || (f.ratio && pitchMoves));
    stages.push_back(s);
  }
  auto tune = [&](Stage& s, double ts, double pitchHz) {
    const FilterSpec& f = *s.filter;
    if (f.formant) {
      Formant fm = f.vowels[0].second;
      // Steps through the points until ts lies before the next one, so their times need to rise.
      // With points at 0, 1 and 2, ts = 1.5 ends on an even mix of the second and third. The first
      // vowel holds before its time and the last one after.
      for (size_t k = 1; k < f.vowels.size(); ++k) {
        if (ts <= f.vowels[k - 1].first) break;
        double span = f.vowels[k].first - f.vowels[k - 1].first;
        double u = span > 0 ? std::min(1.0, (ts - f.vowels[k - 1].first) / span) : 1.0;
        fm = MixFormants(f.vowels[k - 1].second, f.vowels[k].second, u);
      }
      for (int b = 0; b < 3; ++b) {
        double fr = fm.freq[b] * c.ctx.formant;
        // Q is centre over width, so the context's formant shift moves the centres while the
        // widths in Hz stay as they are.
        s.bq[b].Set(FilterType::Bandpass, fr, fr / fm.width[b]);
        s.gain[b] = fm.gain[b];
      }
      return;
    }
    // With a ratio, a freq curve counts only relative to its first point: 500 rising to 1000
    // doubles the cutoff, whatever the 500 was.
    double freq = f.ratio ? pitchHz * *f.ratio * (f.freq.constant() ? 1.0 : f.freq.At(ts) / f.freq.points[0].second)
                          : f.freq.At(ts);
    s.bq[0].Set(f.type, freq, f.q.At(ts), f.gainDb);
  };

  // Scales the drive so that an input of 1 still comes out as 1. The test avoids dividing by
  // tanh(0).
  const double driveNorm = l.drive > 0 ? 1.0 / std::tanh(l.drive) : 1.0;
  for (size_t i = 0; i < c.n; ++i) {
    long long index = c.firstIndex + static_cast<long long>(i);
    double ts = ParamTime(c, index);
    double tLocal = static_cast<double>(index) / kSampleRate * c.ctx.speed;  // for the envelope
    double pitchHz = BaseFreq(c, ts);
    double f = pitchHz;
    double semis = PitchSemis(c, ts);
    if (semis != 0) f *= std::exp2(semis / 12.0);
    f *= c.freqScale;
    double dt = f / kSampleRate;

    double x = 0;
    switch (l.source) {
      case Source::Sine:
        if (l.fm) {
          double idx = l.fmIndex.constant() ? l.fmIndex.points[0].second : l.fmIndex.At(ts);
          // The modulator shifts the carrier's phase, not its frequency, so idx is in radians.
          // Each phase is kept within 0..1 by dropping whole cycles, which the sine cannot hear.
          x = std::sin(2 * kPi * phase + idx * std::sin(2 * kPi * modPhase));
          modPhase += dt * l.fmRatio;
          modPhase -= std::floor(modPhase);
        } else {
          x = std::sin(2 * kPi * phase);
        }
        break;
      case Source::Triangle: x = WaveSample(Wave::Triangle, phase, dt); break;
      case Source::Saw: x = WaveSample(Wave::Saw, phase, dt); break;
      case Source::Square: x = WaveSample(Wave::Square, phase, dt, l.pw.At(ts)); break;
      case Source::White:
      case Source::Pink:
      case Source::Brown: {
        // A loop reads its noise from a table by position, so each place has the same value in the
        // warm-up and in the loop: with 100 samples, index -1 reads entry 99.
        double w = c.periodic ? c.whiteTable[static_cast<size_t>(((index % static_cast<long long>(c.loop)) + c.loop) % c.loop)]
                              : rng.Bipolar();
        x = l.source == Source::White ? w : l.source == Source::Pink ? pink.Process(w) : brown.Process(w);
        break;
      }
      case Source::Crackle: {
        double impulse = 0;
        if (c.periodic) {
          impulse = c.crackleTable[static_cast<size_t>(((index % static_cast<long long>(c.loop)) + c.loop) % c.loop)];
        } else {
          // For crackle, freq is the average number of clicks per second, 40 if not given. The
          // chance per sample is rate / kSampleRate, and each click has a random sign.
          double rate = l.freq ? l.freq->At(ts) : 40.0;
          if (rng.Uniform() < rate / kSampleRate) impulse = (rng.Uniform() < 0.5 ? -1 : 1) * (0.3 + 0.7 * rng.Uniform());
        }
        crackle = crackle * 0.75 + impulse;
        x = crackle;
        break;
      }
      case Source::Pluck: {
        size_t len = pluckLine.size();
        double y0 = pluckLine[pluckPos], y1 = pluckLine[(pluckPos + 1) % len];
        double avg = 0.5 * (y0 + y1);
        // The cell just played is replaced by a mix of itself and the average with its neighbour.
        // Brightness 0 uses the average alone and dulls fastest; brightness 1 keeps half of the
        // original sample.
        pluckLine[pluckPos] = pluckLoss * (l.pluckBright * 0.5 * y0 + (1 - l.pluckBright * 0.5) * avg);
        pluckPos = (pluckPos + 1) % len;
        x = y0;
        break;
      }
    }
    phase += dt;
    phase -= std::floor(phase);

    for (auto& s : stages) {
      // The first sample tunes every stage, because the filters have no settings before that.
      // Moving ones are then retuned every 32 samples, which saves the cost of new coefficients
      // each time.
      if (i == 0 || (s.dynamic && (i & 31) == 0)) tune(s, ts, pitchHz);
      if (s.filter->formant) {
        double sum = 0;
        for (int b = 0; b < 3; ++b) sum += s.bq[b].Process(x) * s.gain[b];
        x = sum * 2.0;
      } else {
        x = s.bq[0].Process(x);
      }
    }
    if (l.drive > 0) x = std::tanh(x * l.drive) * driveNorm;

    double level = l.gain.constant() ? l.gain.points[0].second : l.gain.At(ts);
    level *= c.inst.gain;
    // A layer that runs through a loop has no beginning or end, so the envelope is left out; a
    // fade would be heard at every pass.
    if (!c.periodic) level *= EnvLevel(l.env, tLocal, c.gate);
    if (l.amp) level *= l.amp->At(ts);
    // Tremolo only lowers the level: it starts at full and dips to 1 - tremDepth halfway through
    // each cycle.
    if (l.tremDepth > 0) level *= 1 - l.tremDepth * 0.5 * (1 - std::cos(2 * kPi * c.tremRate * ts));
    out[i] = x * level;
  }
  return out;
}

}  // namespace

// Uses the same sum as RenderInstance does for its sample count, so change the two together. It
// gives 0 for a layer whose length cannot be worked out.
double InstanceLength(const LayerSpec& layer, const LayerContext& ctx) {
  auto gate = GateTime(layer, ctx);
  if (!gate) return 0;
  return (*gate + layer.env.release) / ctx.speed;
}

std::vector<double> RenderInstance(const LayerSpec& layer, const LayerInstance& inst, const LayerContext& ctx,
                                   std::string* error) {
  auto gate = GateTime(layer, ctx);
  if (!gate) {
    if (error) *error = "a layer needs a \"duration\" (or a sound \"length\", a note, or an envelope that ends)";
    return {};
  }
  // Noise and crackle can do without a pitch; the oscillators and the plucked string cannot. An
  // empty result with the error set tells the caller so.
  if (!layer.freq && ctx.noteHz <= 0 && layer.source != Source::White && layer.source != Source::Pink &&
      layer.source != Source::Brown && layer.source != Source::Crackle) {
    if (error) *error = "a tone layer needs a \"freq\"";
    return {};
  }
  Core c(layer, ctx, inst);
  c.gate = *gate;
  c.n = static_cast<size_t>(std::ceil((*gate + layer.env.release) / ctx.speed * kSampleRate));
  c.vibRate = layer.vibRate;
  c.tremRate = layer.tremRate;
  if (layer.jitDepth > 0 && layer.jitRate > 0) {
    // Jitter has its own generator, so adding it leaves the copy's noise draws in RunCore as they
    // were.
    Random r(MixSeed(inst.seed, 0x717));
    size_t points = static_cast<size_t>(std::ceil((*gate + layer.env.release) * layer.jitRate)) + 3;
    for (size_t k = 0; k < points; ++k) c.jitter.grid.push_back(r.Bipolar());
  }
  return RunCore(c, error);
}

// Needs loopSamples above zero, since it is used as a divisor. A plucked string is refused because
// it dies away and could not join up with its own start.
std::vector<double> RenderPeriodic(const LayerSpec& layer, const LayerContext& ctx, size_t loopSamples, std::string* error) {
  if (layer.source == Source::Pluck) {
    if (error) *error = "a plucked string cannot run through a loop; give it a duration";
    return {};
  }
  if (!layer.freq && ctx.noteHz <= 0 && (layer.source == Source::Sine || layer.source == Source::Triangle ||
                                         layer.source == Source::Saw || layer.source == Source::Square)) {
    if (error) *error = "a tone layer needs a \"freq\"";
    return {};
  }
  LayerInstance inst{0, 1, 1, layer.pan, MixSeed(MixSeed(ctx.seed, layer.seed), 1000)};
  Core c(layer, ctx, inst);
  c.periodic = true;
  c.loop = loopSamples;
  double loopTime = static_cast<double>(loopSamples) / kSampleRate * ctx.speed;
  // Whole numbers of cycles per loop for every modulation, so each ends where it began.
  auto snap = [&](double rate) { return rate > 0 ? std::max(1.0, std::round(rate * loopTime)) / loopTime : 0.0; };
  // In a loop of 2 s at speed 1, a rate of 1.3 makes 2.6 cycles, is rounded to 3 and becomes 1.5.
  // Slow rates still get one full cycle.
  c.vibRate = snap(layer.vibRate);
  c.tremRate = snap(layer.tremRate);
  Random r(MixSeed(inst.seed, 0x717));
  if (layer.jitDepth > 0 && layer.jitRate > 0) {
    // At least two points, because a single one would wrap onto itself and not move.
    size_t points = static_cast<size_t>(std::max(2.0, std::round(loopTime * layer.jitRate)));
    for (size_t k = 0; k < points; ++k) c.jitter.grid.push_back(r.Bipolar());
    c.jitter.wrap = true;
    c.jitRateOverride = static_cast<double>(points) / loopTime;  // the grid spans the loop exactly
  }
  if (layer.source == Source::White || layer.source == Source::Pink || layer.source == Source::Brown) {
    c.whiteTable.resize(loopSamples);
    for (auto& v : c.whiteTable) v = r.Bipolar();
  }
  if (layer.source == Source::Crackle) {
    // Clicks are drawn once for each place in the loop, so the warm-up plays the same ones that
    // end the loop.
    c.crackleTable.assign(loopSamples, 0.0);
    for (size_t k = 0; k < loopSamples; ++k) {
      double rate = layer.freq ? layer.freq->At(static_cast<double>(k) / kSampleRate * ctx.speed) : 40.0;
      if (r.Uniform() < rate / kSampleRate) c.crackleTable[k] = (r.Uniform() < 0.5 ? -1 : 1) * (0.3 + 0.7 * r.Uniform());
    }
  }
  // Tones: scale the pitch a hair so that a whole number of cycles fits the loop.
  if (layer.source == Source::Sine || layer.source == Source::Triangle || layer.source == Source::Saw ||
      layer.source == Source::Square) {
    // Adds up the true pitch over the loop, bend and modulation included, so the rates and the
    // jitter grid must be set before this. For example 100.4 cycles gives a scale of 100 / 100.4,
    // about 0.996. Very low totals are left alone, as rounding to 0 would stop the tone.
    double cycles = 0;
    for (size_t k = 0; k < loopSamples; ++k) {
      double ts = ParamTime(c, static_cast<long long>(k));
      cycles += BaseFreq(c, ts) * std::exp2(PitchSemis(c, ts) / 12.0) / kSampleRate;
    }
    if (cycles > 0.5) c.freqScale = std::round(cycles) / cycles;
  }
  // Run a second of the loop's end first so filters and the like are settled, keep one loop.
  size_t warm = static_cast<size_t>(kSampleRate);
  c.n = loopSamples + warm;
  // Starting below zero puts index 0, the loop's first sample, right after the warm-up.
  c.firstIndex = -static_cast<long long>(warm);
  auto all = RunCore(c, error);
  // Drops the warm-up. RunCore fails only for plucked strings, already refused above, so there are
  // always enough samples to skip.
  return std::vector<double>(all.begin() + static_cast<long>(warm), all.end());
}

}  // namespace tools::synth
