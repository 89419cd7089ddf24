#include "tools/level/level_quality.h"

#include "engine/base/rng.h"
#include "tools/level/level_solution.h"

namespace tools::level {

QualityOptions QualityOptions::Quick() {
  QualityOptions q;
  q.difficulty = false;
  q.softLockShots = 2;
  q.search.angleSteps = 7;
  q.search.speedSteps = 5;
  q.search.refineRounds = 1;
  q.search.refineTop = 2;
  q.search.refineSteps = 3;
  q.search.maxShots = 3;
  return q;
}

std::vector<Shot> RandomFirstShots(const AimRange& aim, int count, uint64_t seed) {
  // The engine's generator gives the same draw on every compiler and build.
  eng::Rng rng(seed);
  std::vector<Shot> out;
  for (int i = 0; i < count; ++i) {
    double degrees = rng.Range(0.0f, static_cast<float>(aim.maxDegrees));
    double speed = rng.Range(static_cast<float>(aim.minSpeed), static_cast<float>(aim.maxSpeed));
    out.push_back(aim.Aim(degrees, speed));
  }
  return out;
}

namespace {

bool WonWithinThreeSkulls(const Outcome& o) { return o.won && o.bombs <= o.bombs3Sculls; }

// Whether the known win still wins after `first`: at once when the level is at rest, or, for a
// win timed to a cycling machine, at one of a few later moments.
bool KnownWinStands(LevelSession& booted, const LevelRef& level, const Shot& first, const QualityOptions& options,
                    const RunLimits& limits) {
  std::vector<Shot> play = {first};
  for (const Shot& s : options.knownWin) play.push_back({-1, s.x, s.y});
  if (PlayForked(booted, level, {play}, limits, 1)[0].won) return true;
  if (options.knownWinMoments <= 0) return false;
  // Where the first shot alone leaves the level: its release as fired and the frame it was at rest.
  Outcome alone = PlayForked(booted, level, {{first}}, limits, 1)[0];
  if (alone.won) return true;
  if (alone.shots.empty()) return false;
  const double restAt = static_cast<double>(alone.endFrame + LevelSession::kDragFrames) / LevelSession::kFps;
  std::vector<std::vector<Shot>> timed;
  for (int i = 0; i < options.knownWinMoments; ++i) {
    std::vector<Shot> p = {alone.shots.front()};
    const Shot& s = options.knownWin.front();
    p.push_back({restAt + options.knownWinSpan * i / options.knownWinMoments, s.x, s.y});
    for (size_t k = 1; k < options.knownWin.size(); ++k) p.push_back({-1, options.knownWin[k].x, options.knownWin[k].y});
    timed.push_back(std::move(p));
  }
  for (const Outcome& o : PlayForked(booted, level, timed, limits, JobsFor(options.jobs)))
    if (o.won) return true;
  return false;
}

}  // namespace

Difficulty MeasureDifficulty(LevelSession& booted, const LevelRef& level, const AimRange& aim,
                             const QualityOptions& options, const RunLimits& limits) {
  Difficulty d;
  std::vector<std::vector<Shot>> plays;
  if (aim.tutorial) {
    // The cannon fires only where the hands say: tapping them is the one play there is.
    plays.push_back(std::vector<Shot>(20, Shot{}));
  } else {
    for (const Shot& s : aim.Grid(options.gridAngles, options.gridSpeeds)) plays.push_back({s});
  }
  std::vector<Outcome> outcomes = PlayForked(booted, level, plays, limits, JobsFor(options.jobs));
  d.shots = static_cast<int>(outcomes.size());
  for (size_t i = 0; i < outcomes.size(); ++i)
    if (WonWithinThreeSkulls(outcomes[i])) {
      ++d.wins;
      if (!aim.tutorial) d.winning.push_back(plays[i][0]);
    }
  d.share = d.shots > 0 ? static_cast<double>(d.wins) / d.shots : 0;
  return d;
}

SoftLocks FindSoftLocks(LevelSession& booted, const LevelRef& level, const AimRange& aim,
                        const QualityOptions& options, const RunLimits& limits) {
  SoftLocks locks;
  if (aim.tutorial || !aim.hasCannon) return locks;  // no shot of the player's own to go wrong
  const std::vector<Shot> firsts = options.firstShots.empty()
                                       ? RandomFirstShots(aim, options.softLockShots, options.softLockSeed)
                                       : options.firstShots;
  for (const Shot& first : firsts) {
    // A harmless first shot leaves the known win standing: no search needed.
    if (!options.knownWin.empty() && KnownWinStands(booted, level, first, options, limits)) {
      ++locks.tried;
      continue;
    }
    SearchOptions search = options.search;
    search.firstShots = {first};
    search.challenge = false;
    search.jobs = options.jobs;
    SearchResult r = AutoplayFrom(booted, level, aim, search, limits);
    if (!r.error.empty()) {
      locks.error = r.error;
      return locks;
    }
    ++locks.tried;
    // As fired, with its moment, so that the designer can replay the trap.
    if (!r.best.won) locks.trapping.push_back(r.best.shots.empty() ? first : r.best.shots.front());
  }
  return locks;
}

QualityReport MeasureQuality(const SessionOptions& session, const LevelRef& level, const QualityOptions& options,
                             const RunLimits& limits) {
  QualityReport report;
  LevelSession booted(session);
  if (!booted.Boot(&report.error)) return report;
  AimRange aim = ProbeAim(booted, level);
  if (!aim.error.empty()) {
    report.error = aim.error;
    return report;
  }
  if (!aim.tutorial && !aim.hasCannon) {
    report.error = "the level has no cannon to measure with";
    return report;
  }
  if (options.difficulty) report.difficulty = MeasureDifficulty(booted, level, aim, options, limits);
  if (options.softLocks) {
    QualityOptions o = options;
    if (o.knownWin.empty() && level.file.empty()) {
      std::string ignored;  // a level without a stored solution is searched from scratch
      if (auto solution = LoadSolution(session.content, level.scene, &ignored)) o.knownWin = solution->outcome.shots;
    }
    report.softLocks = FindSoftLocks(booted, level, aim, o, limits);
    if (!report.softLocks->error.empty()) report.error = report.softLocks->error;
  }
  return report;
}

}  // namespace tools::level
