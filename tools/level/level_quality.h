#pragma once
// How a level plays, as a puzzle: how many of the shots a newcomer might try win it, and whether
// a careless first shot can leave it unwinnable.
//
// Difficulty: a fixed grid of single shots over the cannon's aim range (barrel angles from flat
// to 88 degrees, launch speeds from the slowest to one that crosses the screen twice), each fired
// once at rest in its own forked game; the share that win within the level's three skulls.
// A tutorial fires only where its hands say, so its one play decides: 1 when it wins, 0 when not.
//
// Soft-locks: a fixed set of random first shots over the same range (a seeded draw, the same on
// every run); after each, the autoplayer searches for the rest of a win. The first shots after
// which it finds none are soft-locks: the player is stuck with a level no shot can finish. The
// level's stored win is tried first, at rest and then at a few later moments (a lob timed to a
// cycling press is lost at the wrong moment, not for good).
#include <cstdint>
#include <optional>
#include <vector>

#include "tools/level/level_search.h"

namespace tools::level {

struct QualityOptions {
  bool difficulty = true;
  bool softLocks = true;
  int gridAngles = 23;  // the difficulty grid: changing it changes every level's figure
  int gridSpeeds = 14;
  int softLockShots = 8;          // random first shots tried
  uint64_t softLockSeed = 20261;  // their draw
  std::vector<Shot> firstShots;   // tried instead of the draw when given (a designer's suspects)
  // A known win from the start (the stored solution): after a first shot it is tried first, each
  // shot fired as soon as the level is at rest, and when it still wins no search is needed.
  std::vector<Shot> knownWin;
  // A player who knows the win and finds it lost at rest waits for a cycling machine to come
  // round: the known win's first shot is tried again this many times, spread over this span
  // after the level came to rest (a press cycles in 2.5 s).
  int knownWinMoments = 15;
  double knownWinSpan = 3.0;
  SearchOptions search = QuickSearch();  // the search after each (its firstShots are set per shot)
  int jobs = 0;                   // forked games at once (0: one per processor)

  // The search after a first shot: the autoplayer's quick grid, a few shots deep.
  static SearchOptions QuickSearch() {
    SearchOptions o;
    o.angleSteps = 12;
    o.speedSteps = 8;
    o.refineRounds = 1;
    o.maxShots = 4;
    return o;
  }
  // What the tests that replay shipped solutions can afford on every run: a few first shots and
  // a coarse search after each.
  static QualityOptions Quick();
};

struct Difficulty {
  double share = 0;  // of the grid, the shots that win within three skulls
  int shots = 0;     // the grid's size (1 for a tutorial)
  int wins = 0;
  std::vector<Shot> winning;  // the grid's shots that won
};

struct SoftLocks {
  int tried = 0;
  std::vector<Shot> trapping;  // the first shots (as fired) after which no win was found
  std::string error;           // a search could not be played
};

struct QualityReport {
  std::optional<Difficulty> difficulty;
  std::optional<SoftLocks> softLocks;
  std::string error;  // the level could not be measured
};

// The first shots the soft-lock test fires: `count` releases drawn from `seed` over the range.
std::vector<Shot> RandomFirstShots(const AimRange& aim, int count, uint64_t seed);

Difficulty MeasureDifficulty(LevelSession& booted, const LevelRef& level, const AimRange& aim,
                             const QualityOptions& options, const RunLimits& limits);
SoftLocks FindSoftLocks(LevelSession& booted, const LevelRef& level, const AimRange& aim,
                        const QualityOptions& options, const RunLimits& limits);

// Boots a session of its own and measures what the options ask for; a named level's stored
// solution, when the options give no known win, is the known win.
QualityReport MeasureQuality(const SessionOptions& session, const LevelRef& level, const QualityOptions& options,
                             const RunLimits& limits = RunLimits{});

}  // namespace tools::level
