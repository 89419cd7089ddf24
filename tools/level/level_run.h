#pragma once
// One play of a level: shots fired at given moments (or as soon as the level has come to rest),
// until the level is won or nothing more can happen, and what came of it. The result line and
// the stored solution share one JSON form:
//   {"won": true, "bombs": 2, "seconds": 7, "shots": [{"t": 1.5, "target": [x, y]}, ...]}
// A won level with a hidden challenge adds "challenge": whether the win met it.
// `t` is the moment of the release (or the tutorial tap) in seconds of game time from the level's
// first frame, `target` the world point it was released at.
// Tap levels (the eliminator levels, played by tapping bricks and blobs while placed cannons
// fire by themselves) are played by taps instead, {"t": 1.5, "tap": [x, y]}, and their result
// line says so and counts the bombs collected:
//   {"kind": "tap", "won": true, "bombs": 0, "collected": 4, "seconds": 9, "shots": [...]}
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/base/math.h"
#include "tools/level/level_session.h"

namespace tools::level {

struct Shot {
  double t = -1;  // below 0: as soon as the level is at rest and the cannon (or a hand) is ready
  double x = 0, y = 0;
  bool tap = false;  // a tap at (x, y) rather than a cannon release toward it

  // Targets are kept to a thousandth of a unit, so that what is printed replays exactly (the
  // quotient of two whole numbers is the double nearest the decimal, which prints as written).
  static double Round(double v, int decimals = 3) {
    const double scale = std::pow(10.0, decimals);
    return std::round(v * scale) / scale;
  }
};

struct RunLimits {
  double firstShotAt = 1.5;    // earliest moment of a shot fired at rest
  double minAfterShot = 0.8;   // least time from one release to the next shot fired at rest
  double settleMax = 10;       // most time to wait for rest after a release
  double maxLevelSeconds = 120;
  double afterWinSeconds = 0;  // keep playing this long after the win (0: stop at the win)
  // Called after every frame of the play (pictures for the designer, probes in tests).
  std::function<void(LevelSession&)> afterFrame;
};

struct Outcome {
  bool won = false;
  int bombs = 0;       // counted shots at the win (or at the end)
  int seconds = 0;     // the level's own seconds counter at the win
  double winTime = -1;
  int monsters = 0;    // at the start
  int killed = 0;
  // The level's thresholds, as its controller holds them.
  int bombs1Sculls = 0, bombs2Sculls = 0, bombs3Sculls = 0, bombsMedal = 0;
  // Tap levels: the bombs the monsters collected from bonuses by the win (or the end).
  bool tapLevel = false;
  int collected = 0;
  // Levels with a hidden challenge: whether the win met it (as the win panel would judge).
  bool hasChallenge = false;
  bool challengeMet = false;
  std::vector<Shot> shots;  // as fired
  std::vector<Shot> blasts;  // where and when explosions went off (for the designer)
  // How close the play came to winning, for the search: wins first (fewer bombs, then sooner),
  // then kills, then how near the blasts came to the monsters left.
  double score = 0;
  long endFrame = 0;   // the level frame the play ended in
  std::string error;   // the level could not be played

  nlohmann::json ToJson() const;
  static std::optional<Outcome> FromJson(const nlohmann::json& j, std::string* error);
};

nlohmann::json ShotsToJson(const std::vector<Shot>& shots);
std::optional<std::vector<Shot>> ShotsFromJson(const nlohmann::json& j, std::string* error);

// Plays the started level of `session` with the shots, in order, and returns what came of it.
Outcome PlayShots(LevelSession& session, const std::vector<Shot>& shots, const RunLimits& limits);

// A whole run in a fresh session: boot, start the level, play the shots.
Outcome RunLevel(const SessionOptions& options, const LevelRef& level, const std::vector<Shot>& shots,
                 const RunLimits& limits);

// The level has come to rest: no bomb in flight or burning, no blast under way, no monster dying
// or standing in a fire, and every body but the fragments asleep.
bool LevelAtRest(LevelSession& session);

}  // namespace tools::level
