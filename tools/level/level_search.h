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
// Tap levels (no player cannon; tap bricks and blobs, placed cannons on timers and buttons): it
// searches orders and moments of taps on the bricks and blobs, one tap more each round, keeping
// the plays that collected the most bombs, until a win collects every bomb on offer.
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
  // Tap levels: the waits tried before each tap (seconds after the one before; the first tap's
  // from the moment taps start to count) and the plays carried on to the next tap.
  std::vector<double> tapWaits = {0.0, 0.6, 1.5, 3.0};
  int tapBeam = 8;
  bool challenge = false; // only a win that meets the level's hidden challenge ends the search
  // Shots fired before the search begins, each as soon as the level is at rest: the search
  // looks for the rest of a win from where they leave the level.
  std::vector<Shot> firstShots;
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

// What the search knows of a level's cannon: where the barrel turns, how long it is, how fast a
// release sends the bomb, and the launch speeds worth trying.
struct AimRange {
  bool tutorial = false;
  bool boss = false;  // shot at as the boss shows itself, not over a grid
  bool hasCannon = false;
  double pivotX = 0, pivotY = 0;
  double barrel = 1;  // pivot to muzzle
  double k = 5;       // launch speed per unit of distance past the muzzle
  double viewWidth = 16;
  double minSpeed = 3.2;   // the slowest launch the cannon takes
  double maxSpeed = 3.2;   // one fast enough to cross the screen twice
  double maxDegrees = 88;  // the steepest barrel of a grid
  // Tap levels: the points worth tapping (bricks, one for a brick group, and blobs) and the
  // bombs the bonuses offer.
  bool tapLevel = false;
  std::vector<std::pair<double, double>> tapTargets;
  int bombsOnOffer = 0;
  std::string error;

  // The release that sends the bomb off at `degrees` above the horizontal with `speed`.
  Shot Aim(double degrees, double speed) const;
  // A grid of releases over the range: `angles` barrel angles from flat to maxDegrees, each
  // with `speeds` launch speeds from minSpeed to maxSpeed.
  std::vector<Shot> Grid(int angles, int speeds) const;
};

// Starts the level in a child forked from `booted` and measures its cannon.
AimRange ProbeAim(LevelSession& booted, const LevelRef& level);

// The search from a booted session (see Autoplay).
SearchResult AutoplayFrom(LevelSession& booted, const LevelRef& level, const AimRange& aim,
                          const SearchOptions& options, const RunLimits& limits);

// Tries run at once for `jobs` (0: one per processor).
int JobsFor(int jobs);

// Plays every list of shots in its own child process forked from `booted` (a booted session
// whose level has not been started), at most `jobs` at once; the outcomes come back in order.
std::vector<Outcome> PlayForked(LevelSession& booted, const LevelRef& level,
                                const std::vector<std::vector<Shot>>& plays, const RunLimits& limits, int jobs);

}  // namespace tools::level
