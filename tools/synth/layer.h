#pragma once
// One voice of a sound: a source (oscillator, noise, crackle, plucked string) shaped by pitch
// movement, filters, drive and an envelope, placed at a time, perhaps repeated or scattered.
// Sound effects are a list of layers; music instruments are layers played at each note's pitch.
// The fields are described in content/sfx/README.md.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/synth/dsp.h"
#include "tools/synth/param.h"

namespace tools::synth {

enum class Source { Sine, Triangle, Saw, Square, White, Pink, Brown, Crackle, Pluck };

struct EnvSpec {
  double attack = 0.002, hold = 0, decay = 0, sustain = 1, release = 0.01, curve = 3;
};

struct FilterSpec {
  bool formant = false;
  FilterType type = FilterType::Lowpass;
  Param freq = Param::Constant(1000);
  std::optional<double> ratio;  // cutoff follows the layer's pitch
  Param q = Param::Constant(0.707);
  double gainDb = 0;
  std::vector<std::pair<double, Formant>> vowels;  // formant filters: [time, vowel]
};

struct LayerSpec {
  Source source = Source::Sine;
  std::optional<Param> freq;  // Hz; absent = the note's pitch (music) or an error (effects)
  double ratio = 1, detune = 0;
  Param bend = Param::Constant(0);  // semitones over time
  Param pw = Param::Constant(0.5);
  bool fm = false;
  double fmRatio = 2;
  Param fmIndex = Param::Constant(0);

  double start = 0;
  std::optional<double> duration;
  Param gain = Param::Constant(1);
  EnvSpec env;
  std::optional<Param> amp;

  double vibRate = 0, vibDepth = 0, vibDelay = 0;
  double jitRate = 0, jitDepth = 0;
  double tremRate = 0, tremDepth = 0;

  std::vector<FilterSpec> filters;
  double drive = 0;
  double pan = 0;

  double pluckDecay = 1.0, pluckBright = 0.6;

  int repeatCount = 0;
  double repeatEvery = 0.1, repeatPitch = 1, repeatGain = 1, repeatTimeJitter = 0, repeatPitchJitter = 0;
  int scatterCount = 0;
  double scatterOver = 1, scatterBias = 1, scatterPitchLo = 1, scatterPitchHi = 1, scatterGainLo = 1,
         scatterGainHi = 1, scatterPanSpread = 0;

  std::optional<bool> continuous;  // loops: runs through the whole loop, seamlessly
  uint64_t seed = 0;
};

bool ParseLayer(const nlohmann::json& j, LayerSpec& out, const std::string& place, std::vector<std::string>& errors);

// What the whole sound or note asks of every layer.
struct LayerContext {
  double pitch = 1, formant = 1, speed = 1;
  double noteHz = 0;        // the note's pitch, for instruments
  double gate = 0;          // how long the note is held; used when a layer has no duration
  double defaultLength = 0; // for effects: the sound's stated length
  uint64_t seed = 1;
};

// One sounding copy of a layer after repeats and scatter are expanded.
struct LayerInstance {
  double start = 0;   // seconds
  double pitch = 1, gain = 1, pan = 0;
  uint64_t seed = 1;
};

std::vector<LayerInstance> ExpandLayer(const LayerSpec& layer, const LayerContext& ctx);

// Renders one copy from its own start: gate time plus release. Returns mono samples.
std::vector<double> RenderInstance(const LayerSpec& layer, const LayerInstance& inst, const LayerContext& ctx,
                                   std::string* error = nullptr);

// Renders a layer that runs through a whole loop of `loopSamples`: every source, curve and
// modulation wraps around the loop, so the result joins end to start without a seam.
std::vector<double> RenderPeriodic(const LayerSpec& layer, const LayerContext& ctx, size_t loopSamples,
                                   std::string* error = nullptr);

// How long a layer's copy lasts (gate + release), in seconds.
double InstanceLength(const LayerSpec& layer, const LayerContext& ctx);

}  // namespace tools::synth
