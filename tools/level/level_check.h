#pragma once
// `level check`: loads a level headless, lets it run a few seconds without a shot, and reports
// what a designer must fix (errors), what looks wrong (warnings) and what the level holds.
//
// Errors: the scene does not load or has no level controller, error lines in the log, a level
// that can never be won (no monsters), a monster that dies before the player has shot.
// Warnings: what the sunrise needs and cannot find (night and day layers, the two skies, the
// moon, the sun, their end points), a missing cannon (unless an eliminator level), objects whose
// behaviour needs a tag they lack, thresholds out of order, a stored solution the thresholds do
// not match, bodies still moving at the end, bodies no actor looks after (nothing sets their body
// type), and every warning line of the log.
//
// With quality options it also measures how the level plays as a puzzle (level_quality.h): its
// difficulty, an error past kMaxDifficulty for a level that is not a tutorial, and the random
// first shots that leave it unwinnable, each an error.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/level/level_quality.h"
#include "tools/level/level_session.h"

namespace tools::level {

struct CheckReport {
  std::string level;
  std::vector<std::string> errors;
  std::vector<std::string> warnings;
  std::map<std::string, int> counts;
  nlohmann::json thresholds;  // bombs2Sculls, bombs3Sculls, bombsMedal
  std::optional<Difficulty> difficulty;  // when measured
  std::optional<SoftLocks> softLocks;    // when tested

  bool ok() const { return errors.empty(); }
  nlohmann::json ToJson() const;
  std::string ToText() const;
};

// Past the tutorials, no level may be won by more than this share of single shots.
inline constexpr double kMaxDifficulty = 0.10;

CheckReport CheckLevel(const SessionOptions& options, const LevelRef& level, double seconds = 4,
                       const QualityOptions* quality = nullptr);

}  // namespace tools::level
