#pragma once
// The autoplayer: finds a way to win a level with as few bombs as it can.
//
// Cannon levels: for the first shot it tries a grid of releases over the quarter the cannon can
// reach (barrel angles from flat to straight up, launch speeds from the slowest the cannon takes
// to one that crosses the screen twice), then refines around the best tries; a try that wins
// ends the search, otherwise the best try is kept and the next shot is searched the same way
// from the position it left. Each shot is fired once the level has come to rest.
// Tutorial levels: the cannon fires only through the hands, so it taps each hand's spot as soon
// as the hand and the cannon are ready.
//
// The level is started once; every try runs in a child process forked from that started game,
// several at a time, so tries cannot disturb one another and each replays exactly on its own.
#include <functional>
#include <string>

#include "tools/level/level_run.h"

namespace tools::level {

struct SearchOptions {
  int maxShots = 6;
  int angleSteps = 23;    // barrel angles of the first grid, 0 to 88 degrees
  int speedSteps = 14;    // launch speeds of the first grid
  int refineRounds = 2;   // rounds of finer grids around the best tries
  int refineTop = 4;      // tries refined around in each round
  int refineSteps = 5;    // grid points per axis of a refinement (odd)
  int beam = 1;           // shot sequences carried on to the next shot
  int jobs = 0;           // tries run at once (0: one per processor)
  bool challenge = false; // only a win that meets the level's hidden challenge ends the search
  // Progress lines for the designer (stderr in the tool); may be empty.
  std::function<void(const std::string&)> progress;
};

struct SearchResult {
  Outcome best;     // the win with the fewest bombs, or the closest miss
  int tries = 0;    // plays run
  int winningTries = 0;  // of those, the ones that won with the best's number of bombs
  std::string error;
};

SearchResult Autoplay(const SessionOptions& session, const LevelRef& level, const SearchOptions& options,
                      const RunLimits& limits);

// Plays every list of shots in its own child process forked from `booted` (a booted session
// whose level has not been started), at most `jobs` at once; the outcomes come back in order.
std::vector<Outcome> PlayForked(LevelSession& booted, const LevelRef& level,
                                const std::vector<std::vector<Shot>>& plays, const RunLimits& limits, int jobs);

}  // namespace tools::level
