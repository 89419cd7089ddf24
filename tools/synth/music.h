#pragma once
// The music sequencer: instruments (synthesiser layers played at each note's pitch), patterns of
// notes written as one token per step, and sections that lay patterns on lanes. A loop folds
// every note's tail back onto the start, so the piece repeats without a seam. The format is
// described in content/music/README.md.
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/synth/audio_io.h"

namespace tools::synth {

// One step of a pattern, read from its token.
struct StepToken {
  enum class Kind { Rest, Tie, Notes, Hits } kind = Kind::Rest;
  std::vector<int> notes;         // MIDI numbers (Notes)
  std::vector<std::string> hits;  // kit letters (Hits)
  double velocity = 1;
};

// Parses one token: ".", "-", "C4", "Eb3!", "C4+E4+G4", ":Dm/3", "k+h" (when `hits` knows them).
std::optional<StepToken> ParseStepToken(const std::string& token, const std::vector<std::string>& hitNames,
                                        std::string& error);

// Renders a music source. `name` labels errors.
bool RenderMusic(const nlohmann::json& source, const std::string& name, AudioBuffer& out, std::vector<std::string>& errors);

// Whether a source is written in the music format (it has patterns), wherever it lives.
bool IsMusicSource(const nlohmann::json& source);

// The encoder quality a source asks for (0..1), 0.5 when it says nothing.
double MusicQuality(const nlohmann::json& source);

}  // namespace tools::synth
