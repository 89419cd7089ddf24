/*
 * Loads a JSON sound source along with the sources it extends, and renders sound effects from
 * their layers. The effect, mixing and levelling functions here also serve the music renderer. A
 * render places layer copies, mixes them into two sides, runs the effect chain, normalises and,
 * unless it loops, trims and fades the end. That order matters: effects change the level, so the
 * peak is set after them, and the trim measures silence against that peak. In a loop, sounds and
 * effect tails that pass the end are carried round to the start.
 */
#include "tools/synth/sfx.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "tools/assets/file_util.h"
#include "tools/synth/layer.h"

namespace tools::synth {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// Follows "extends" from the given file to its furthest base, then merges back the other way so
// that the nearer file wins. `inputs` gains each file read, even when a later one fails, while
// `merged` is written only on success.
bool LoadSource(const fs::path& file, Json& merged, std::vector<fs::path>& inputs, std::vector<std::string>& errors) {
  std::vector<Json> chain;
  fs::path current = file;
  for (int depth = 0;; ++depth) {
    // Allows nine files, the first included. This also ends a circle of files, since visited ones
    // are not remembered.
    if (depth > 8) {
      errors.push_back(file.filename().string() + ": \"extends\" goes more than 8 files deep (a loop?)");
      return false;
    }
    auto text = ReadFileBytes(current);
    if (!text) {
      errors.push_back(current.filename().string() + ": cannot read the file");
      return false;
    }
    inputs.push_back(current);
    // The arguments mean no callback, no exceptions and comments allowed; a syntax error shows up
    // as a discarded value.
    Json j = Json::parse(*text, nullptr, false, true);
    if (j.is_discarded() || !j.is_object()) {
      errors.push_back(current.filename().string() + ": not a JSON object");
      return false;
    }
    chain.push_back(j);
    if (!j.contains("extends")) break;
    // "name" is a source beside this one, "folder/name" one in a sibling folder ("music/_band").
    std::string base = j["extends"].is_string() ? j["extends"].get<std::string>() : std::string();
    // Accepts a bare name only. An "extends" that is not a string arrives as an empty name and is
    // refused here too.
    auto plain = [](const std::string& part) {
      return !part.empty() && part != "." && part != ".." && part.find_first_of("/\\") == std::string::npos;
    };
    // Splits at the first slash. A second one ends up in the name part and is refused there, so
    // "music/_band" passes and "a/b/c" does not.
    size_t slash = base.find('/');
    bool ok = slash == std::string::npos ? plain(base) : plain(base.substr(0, slash)) && plain(base.substr(slash + 1));
    if (!ok) {
      errors.push_back(current.filename().string() + ": \"extends\" names a source beside this one or as folder/name");
      return false;
    }
    // The base is looked up from the file that names it, not from the first file: "music/_band" in
    // sfx/door.json leads to music/_band.json next to the sfx folder.
    current = slash == std::string::npos ? current.parent_path() / (base + ".json")
                                         : current.parent_path().parent_path() / (base + ".json");
  }
  merged = Json::object();
  // Merge patch joins objects key by key but replaces arrays whole, so a source that gives
  // "layers" drops all of its base's layers. A null removes the inherited key.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) merged.merge_patch(*it);
  // The renderers do not know this field and would report it as an error.
  merged.erase("extends");
  return true;
}

// Appends the effects in list order, which is the order they process sound. A bad entry is
// reported and skipped so the others are still checked; `out` may thus be partly filled when this
// returns false.
bool ParseEffects(const Json& list, EffectChain& out, const std::string& place, std::vector<std::string>& errors) {
  bool ok = true;
  if (!list.is_array()) {
    errors.push_back(place + ": \"fx\" is a list of effects");
    return false;
  }
  for (size_t i = 0; i < list.size(); ++i) {
    const Json& e = list[i];
    std::string where = place + " fx[" + std::to_string(i) + "]";
    if (!e.is_object() || !e.contains("type") || !e["type"].is_string()) {
      errors.push_back(where + ": an effect is {\"type\": ...}");
      ok = false;
      continue;
    }
    std::string type = e["type"].get<std::string>();
    // A missing or non-numeric setting takes the default without an error, unlike the number
    // readers of the renderers.
    auto num = [&](const char* key, double def) { return e.contains(key) && e[key].is_number() ? e[key].get<double>() : def; };
    // One list for all types: a field is refused if no effect uses it, not if this one ignores it.
    static const std::set<std::string> known = {"type", "delay", "feedback", "mix", "damp", "spread", "size", "width",
                                                "predelay", "freq", "q", "gain", "amount", "threshold"};
    for (auto it = e.begin(); it != e.end(); ++it)
      if (!known.count(it.key()) && it.key()[0] != '_') {
        errors.push_back(where + ": unknown field \"" + it.key() + "\"");
        ok = false;
      }
    if (type == "echo") {
      out.push_back(std::make_unique<Echo>(num("delay", 0.25), num("feedback", 0.35), num("mix", 0.3), num("damp", 0.3),
                                           num("spread", 0.0)));
    } else if (type == "reverb") {
      out.push_back(std::make_unique<Reverb>(num("size", 0.6), num("damp", 0.5), num("mix", 0.2), num("width", 1.0),
                                             num("predelay", 0.01)));
    } else if (type == "drive") {
      out.push_back(std::make_unique<DriveEffect>(std::max(0.01, num("amount", 2.0))));
    } else if (type == "limit") {
      out.push_back(std::make_unique<LimiterEffect>(std::clamp(num("threshold", 0.8), 0.1, 0.99)));
    } else if (auto ft = FilterTypeFromName(type)) {
      // Whatever is not one of the names above is tried as a filter name, and a filter has no
      // sensible cutoff to assume.
      if (!e.contains("freq")) {
        errors.push_back(where + ": a filter needs \"freq\"");
        ok = false;
        continue;
      }
      out.push_back(std::make_unique<FilterEffect>(*ft, num("freq", 1000), num("q", 0.707), num("gain", 0)));
    } else {
      errors.push_back(where + ": unknown effect \"" + type + "\"");
      ok = false;
    }
  }
  return ok;
}

// Adds the tails up because each effect rings on with the output of the one before. The 12 second
// cap bounds both the extra length of a one-shot and the warm-up of a loop.
double ChainTail(const EffectChain& chain) {
  double tail = 0;
  for (const auto& fx : chain) tail += fx->Tail();
  return std::min(tail, 12.0);
}

// Runs both sides through the chain in place, sample by sample, since effects carry their echoes
// and filter memory from one sample to the next. A chain that has run still holds that memory, so
// the renderers build a new one for each render.
void RunChain(EffectChain& chain, std::vector<double>& left, std::vector<double>& right, bool loop) {
  size_t n = left.size();
  if (chain.empty() || n == 0) return;
  if (!loop) {
    for (size_t i = 0; i < n; ++i)
      for (auto& fx : chain) fx->Process(left[i], right[i]);
    return;
  }
  // Feed the loop's tail in first (as many times round as the chain rings), keep one pass.
  size_t warm = static_cast<size_t>((ChainTail(chain) + 0.5) * kSampleRate);
  std::vector<double> outL(n), outR(n);
  size_t total = warm + n;
  for (size_t k = 0; k < total; ++k) {
    // Starts the warm-up at the point that makes the kept pass begin on frame 0. With n = 1000 and
    // warm = 2500, k = 0 reads frame 500 and k = 2500 reads (2500 + 1000 - 500) % 1000 = 0.
    size_t src = (k + n - (warm % n)) % n;
    // Process changes its arguments, so it gets copies; the input must stay dry for the next time
    // round.
    double l = left[src], r = right[src];
    for (auto& fx : chain) fx->Process(l, r);
    if (k >= warm) {
      outL[src] = l;
      outR[src] = r;
    }
  }
  left.swap(outL);
  right.swap(outR);
}

// Expects audio already normalised to `peakDb`, as silence is judged from that figure and not
// measured. Without `cut` the length stays as it is and only the fade is applied.
void TrimTail(std::vector<double>& left, std::vector<double>& right, double peakDb, bool cut) {
  size_t frames = left.size(), last = frames;
  if (cut) {
    // Cut the silent end (below -60 dB of the peak), keeping 10 ms of it.
    double quiet = std::pow(10.0, peakDb / 20.0) * 1e-3;
    while (last > 1 && std::fabs(left[last - 1]) < quiet && std::fabs(right[last - 1]) < quiet) --last;
    // The kept 10 ms must not reach past the end when the sound never fell silent.
    last = std::min(frames, last + static_cast<size_t>(0.01 * kSampleRate));
  }
  left.resize(last);
  right.resize(last);
  // Fade the last 8 ms so nothing clicks.
  size_t fade = std::min<size_t>(last, static_cast<size_t>(0.008 * kSampleRate));
  // Counts back from the end: the last frame is multiplied by 0 and earlier ones by steadily more,
  // up to just under 1.
  for (size_t k = 0; k < fade; ++k) {
    double g = static_cast<double>(k) / fade;
    left[last - 1 - k] *= g;
    right[last - 1 - k] *= g;
  }
}

// Scales both sides by one factor, so their balance holds and quiet material is raised as well.
// For a peak of 0.25 and -6 dB the factor is 0.501 / 0.25, about 2. Near-silence returns false
// before the division and leaves the samples alone.
bool Normalise(std::vector<double>& left, std::vector<double>& right, double peakDb) {
  double peak = 0;
  for (double v : left) peak = std::max(peak, std::fabs(v));
  for (double v : right) peak = std::max(peak, std::fabs(v));
  if (peak < 1e-9) return false;
  double k = std::pow(10.0, peakDb / 20.0) / peak;
  for (double& v : left) v *= k;
  for (double& v : right) v *= k;
  return true;
}

void MixInto(std::vector<double>& left, std::vector<double>& right, const std::vector<double>& mono, long long offset,
             double gain, double pan, size_t wrap) {
  // Equal-power panning, scaled so the centre leaves the level unchanged: pan 0 gives cos(pi/4) *
  // sqrt(2) = 1 on both sides, while pan -1 gives about 1.414 on the left and 0 on the right.
  double angle = (std::clamp(pan, -1.0, 1.0) + 1) * kPi / 4;
  double gl = std::cos(angle) * std::sqrt(2.0) * gain, gr = std::sin(angle) * std::sqrt(2.0) * gain;
  size_t n = left.size();
  for (size_t i = 0; i < mono.size(); ++i) {
    long long at = offset + static_cast<long long>(i);
    size_t idx;
    // A nonzero `wrap` is the loop length and must not exceed the buffers, as the index is not
    // checked against them.
    if (wrap) {
      // `%` keeps the sign in C++, hence the second round: with wrap 100, frame -3 becomes -3,
      // then 97. Frame 250 lands on 50, so a sound longer than the loop folds over itself several
      // times.
      idx = static_cast<size_t>(((at % static_cast<long long>(wrap)) + static_cast<long long>(wrap)) % static_cast<long long>(wrap));
    } else {
      if (at < 0) continue;
      if (static_cast<size_t>(at) >= n) break;
      idx = static_cast<size_t>(at);
    }
    left[idx] += mono[i] * gl;
    right[idx] += mono[i] * gr;
  }
}

// Renders one effect from its layers. A source without "length" is made as long as its layers and
// effect tails need. As in RenderMusic, settings are checked together before any sound is made,
// and `out` is written only when the render succeeds.
bool RenderSfx(const Json& src, const std::string& name, AudioBuffer& out, std::vector<std::string>& errors) {
  size_t errorsBefore = errors.size();
  auto fail = [&](const std::string& msg) { errors.push_back(name + ": " + msg); };
  static const std::set<std::string> known = {"length", "loop",   "stereo", "seed",   "peak", "pitch",
                                              "speed",  "formant", "layers", "fx",     "description", "volume"};
  for (auto it = src.begin(); it != src.end(); ++it)
    if (!known.count(it.key()) && it.key()[0] != '_') fail("unknown field \"" + it.key() + "\"");
  auto num = [&](const char* key, double def, double lo, double hi) {
    if (!src.contains(key)) return def;
    if (!src[key].is_number() || src[key].get<double>() < lo || src[key].get<double>() > hi) {
      fail(std::string("\"") + key + "\" must be a number in " + std::to_string(lo) + ".." + std::to_string(hi));
      return def;
    }
    return src[key].get<double>();
  };
  auto flag = [&](const char* key) {
    if (!src.contains(key)) return false;
    if (!src[key].is_boolean()) {
      fail(std::string("\"") + key + "\" is true or false");
      return false;
    }
    return src[key].get<bool>();
  };
  double length = num("length", 0, 0, 600);
  bool loop = flag("loop");
  bool stereo = flag("stereo");
  double peakDb = num("peak", -1, -60, 0);
  LayerContext ctx;
  ctx.pitch = num("pitch", 1, 0.05, 20);
  ctx.speed = num("speed", 1, 0.05, 20);
  ctx.formant = num("formant", 1, 0.2, 5);
  ctx.defaultLength = length;
  uint64_t seed = static_cast<uint64_t>(num("seed", 1, 0, 1e12));
  // The length is the period at which sounds wrap, so a loop cannot take it from its layers.
  if (loop && length <= 0) fail("a loop needs its \"length\" in seconds");
  if (!src.contains("layers") || !src["layers"].is_array() || src["layers"].empty()) {
    fail("needs a list of \"layers\"");
    return false;
  }
  std::vector<LayerSpec> layers(src["layers"].size());
  for (size_t i = 0; i < layers.size(); ++i)
    ParseLayer(src["layers"][i], layers[i], name + ": layers[" + std::to_string(i) + "]", errors);
  EffectChain chain;
  if (src.contains("fx")) ParseEffects(src["fx"], chain, name, errors);
  if (errors.size() != errorsBefore) return false;
  chain.push_back(std::make_unique<FilterEffect>(FilterType::Highpass, 12.0, 0.707, 0.0));  // no offset, no rumble below hearing

  // Where every copy of every layer lands.
  struct Placed {
    size_t layer;
    LayerInstance inst;
    // The context used to expand the layer, kept so that rendering sees the same seed and
    // settings.
    LayerContext ctx;
  };
  std::vector<Placed> placed;
  std::vector<size_t> periodic;
  double end = 0;
  for (size_t i = 0; i < layers.size(); ++i) {
    const LayerSpec& l = layers[i];
    LayerContext lc = ctx;
    lc.seed = MixSeed(seed, i + 1);
    // An explicit setting wins. Otherwise a loop's layer is continuous when it starts at 0 and has
    // no duration, repeats or scatter; giving it one of these turns it into separately placed
    // copies.
    bool continuous = l.continuous.value_or(loop && l.start == 0 && !l.duration && l.repeatCount == 0 && l.scatterCount == 0);
    if (continuous && !loop) {
      fail("layers[" + std::to_string(i) + "]: only a loop has continuous layers");
      return false;
    }
    if (continuous) {
      // Rendered later at exactly the loop's length, so it has no place in `placed` and does not
      // count towards `end`.
      periodic.push_back(i);
      continue;
    }
    for (const auto& inst : ExpandLayer(l, lc)) {
      placed.push_back({i, inst, lc});
      // The latest moment at which a copy is still sounding; it decides the length when the source
      // gives none.
      end = std::max(end, inst.start + InstanceLength(l, lc));
    }
  }
  // A given length is exact. Without one, a copy that starts at 0.5 s and lasts 1 s, with a chain
  // tail of 0.25 s, makes 1.75 s plus one frame.
  size_t frames;
  if (loop) frames = static_cast<size_t>(std::llround(length * kSampleRate));
  else if (length > 0) frames = static_cast<size_t>(std::llround(length * kSampleRate));
  else frames = static_cast<size_t>(std::ceil((end + ChainTail(chain)) * kSampleRate)) + 1;
  if (frames < 16) {
    fail("is shorter than a millisecond");
    return false;
  }
  std::vector<double> left(frames, 0.0), right(frames, 0.0);
  size_t wrap = loop ? frames : 0;
  for (size_t i : periodic) {
    std::string error;
    LayerContext lc = ctx;
    lc.seed = MixSeed(seed, i + 1);
    auto samples = RenderPeriodic(layers[i], lc, frames, &error);
    if (!error.empty()) {
      fail("layers[" + std::to_string(i) + "]: " + error);
      // Goes on so that other continuous layers can report too; the error count checked before the
      // effects run stops the render.
      continue;
    }
    MixInto(left, right, samples, 0, 1.0, stereo ? layers[i].pan : 0.0, wrap);
  }
  for (const auto& p : placed) {
    std::string error;
    auto samples = RenderInstance(layers[p.layer], p.inst, p.ctx, &error);
    if (!error.empty()) {
      fail("layers[" + std::to_string(p.layer) + "]: " + error);
      return false;
    }
    long long offset = static_cast<long long>(std::llround(p.inst.start * kSampleRate));
    // Each copy brings its own pan here, whereas a continuous layer uses the layer's. A mono sound
    // is mixed at the centre.
    MixInto(left, right, samples, offset, 1.0, stereo ? p.inst.pan : 0.0, wrap);
  }
  if (errors.size() != errorsBefore) return false;
  RunChain(chain, left, right, loop);
  if (!stereo) {
    // One channel: the level that counts is the mix of the effect's two sides.
    for (size_t i = 0; i < frames; ++i) left[i] = right[i] = (left[i] + right[i]) * 0.5;
  }

  if (!Normalise(left, right, peakDb)) {
    fail("renders to silence");
    return false;
  }
  // Loops are left alone, since a fade would break the seam. A given length is kept and only
  // faded; the silent end is cut only when the length was worked out here.
  if (!loop) TrimTail(left, right, peakDb, length <= 0);
  out.channels = stereo ? 2 : 1;
  out.samples.resize(left.size() * out.channels);
  for (size_t i = 0; i < left.size(); ++i) {
    if (stereo) {
      out.samples[2 * i] = static_cast<float>(left[i]);
      out.samples[2 * i + 1] = static_cast<float>(right[i]);
    } else {
      // Both sides were made equal before normalising, so the left one is the whole mix.
      out.samples[i] = static_cast<float>(left[i]);
    }
  }
  return true;
}

}  // namespace tools::synth
