#pragma once
// Sound effect sources (content/sfx/<name>.json) rendered to audio. The format is described in
// content/sfx/README.md.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/synth/audio_io.h"
#include "tools/synth/dsp.h"

namespace tools::synth {

// Bumped whenever a change to the synthesiser changes what existing sources sound like, so the
// content build renders them again.
inline constexpr const char* kSynthVersion = "synth-3";

// Reads a source and the chain of sources it "extends" (a file beside it named without ".json",
// or "folder/name" in a sibling folder), the later file's fields laid over the earlier's.
// `inputs` gets every file read.
bool LoadSource(const std::filesystem::path& file, nlohmann::json& merged, std::vector<std::filesystem::path>& inputs,
                std::vector<std::string>& errors);

// Renders a merged effect source. `name` labels errors.
bool RenderSfx(const nlohmann::json& source, const std::string& name, AudioBuffer& out, std::vector<std::string>& errors);

// Master effect chains, shared with the music renderer: [{"type": "reverb", ...}, ...].
using EffectChain = std::vector<std::unique_ptr<StereoEffect>>;
bool ParseEffects(const nlohmann::json& list, EffectChain& out, const std::string& place, std::vector<std::string>& errors);
double ChainTail(const EffectChain& chain);
// Runs a chain over stereo planes. Looping audio is processed as an endless repeat of itself
// (the chain runs over the loop's end first), so the result still joins end to start.
void RunChain(EffectChain& chain, std::vector<double>& left, std::vector<double>& right, bool loop);

// Ends a sound that does not loop: optionally cuts its silent end, then fades the last moment.
void TrimTail(std::vector<double>& left, std::vector<double>& right, double peakDb, bool cutSilence);

// Scales to the wanted peak (dBFS). Returns false for silence.
bool Normalise(std::vector<double>& left, std::vector<double>& right, double peakDb);

// Adds a mono copy into stereo planes at `offset` with a constant-power pan; when `wrapLength`
// is not zero the copy wraps around that many samples (a loop).
void MixInto(std::vector<double>& left, std::vector<double>& right, const std::vector<double>& mono, long long offset,
             double gain, double pan, size_t wrapLength);

}  // namespace tools::synth
