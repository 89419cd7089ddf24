/*
 * Plays a level many times over and keeps the play that scores best. ForkEach carries it: tries
 * run in forked copies of the booted game and answer in JSON through pipes, so the parent's own
 * session stays booted with no level started. ProbeAim measures the level in one such child,
 * PlayForked turns lists of shots into outcomes, and AutoplayFrom uses the measurements to choose
 * between taps, tutorial hands, a boss fight and a grid of cannon shots. The tap and grid searches
 * replay their lists from the level's start and lengthen the best ones by one tap or shot a round.
 */
#include "tools/level/level_search.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <map>

#include "engine/render/camera.h"
#include "engine/scene/engine.h"
#include "game/level/blob_controller.h"
#include "game/level/bonus_controller.h"
#include "game/level/cannon_controller.h"
#include "game/level/destroying_brick_controller.h"
#include "game/level/destroying_bricks_pool.h"
#include "game/level/level_controller.h"
#include "tools/level/boss_autoplay.h"

namespace tools::level {

namespace {

using ChildFn = std::function<nlohmann::json(LevelSession&)>;

// Runs fn once per index in children forked from `booted`, `jobs` at a time; each child's JSON
// answer (or an object with "error") comes back at its index.
std::vector<nlohmann::json> ForkEach(LevelSession& booted, size_t count, const std::function<ChildFn(size_t)>& make,
                                     int jobs) {
  std::vector<nlohmann::json> answers(count);
  struct Child {
    pid_t pid;
    int fd;
    size_t index;
    std::string text;
  };
  std::vector<Child> running;
  size_t next = 0;
  // With no job allowed, no child would ever start and the poll below would wait without end on an
  // empty list.
  jobs = std::max(1, jobs);
  // A child forked while a decoding worker holds the allocator's lock would wait on it for ever.
  booted.engine().resources().FinishBackgroundWork();

  // Called once a child's pipe has ended. The text decides the answer: if it parses, the exit
  // status is not looked at. Empty or cut-off text fails to parse, and the status then tells a
  // crash from a child that merely said nothing.
  auto finish = [&](Child& c) {
    close(c.fd);
    int status = 0;
    while (waitpid(c.pid, &status, 0) < 0 && errno == EINTR) {
    }
    nlohmann::json answer;
    try {
      answer = nlohmann::json::parse(c.text);
    } catch (const nlohmann::json::exception&) {
      std::string why = WIFSIGNALED(status) ? "the try crashed (signal " + std::to_string(WTERMSIG(status)) + ")"
                                            : "the try gave no answer";
      answer = {{"error", why}};
    }
    answers[c.index] = std::move(answer);
  };

  while (next < count || !running.empty()) {
    // Free places are filled before waiting. A failed pipe or fork still advances `next`, so that
    // index gets its error and the loop moves on instead of trying it again.
    while (next < count && static_cast<int>(running.size()) < jobs) {
      int fds[2];
      if (pipe(fds) != 0) {
        answers[next++] = {{"error", "cannot make a pipe"}};
        continue;
      }
      // Text still buffered here would be copied into the child, and could be printed twice if the
      // child flushed it.
      std::fflush(stdout);
      std::fflush(stderr);
      pid_t pid = fork();
      if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        answers[next++] = {{"error", "cannot fork"}};
        continue;
      }
      if (pid == 0) {
        close(fds[0]);
        std::string text;
        try {
          // `next` still holds this child's index: it is advanced in the parent, after the fork.
          // An exception must not leave this block, or the child would go on running the parent's
          // code.
          text = make(next)(booted).dump();
        } catch (const std::exception& e) {
          text = nlohmann::json{{"error", e.what()}}.dump();
        }
        size_t at = 0;
        // A pipe may take only part of a long answer at a time, so the rest is offered again until
        // it is through. If writing fails for good, the parent gets a cut-off text and reports it
        // as no answer.
        while (at < text.size()) {
          ssize_t n = write(fds[1], text.data() + at, text.size() - at);
          if (n < 0 && errno == EINTR) continue;
          if (n <= 0) break;
          at += static_cast<size_t>(n);
        }
        close(fds[1]);
        // No destructors, no exit handlers: the child's copy of the game just goes.
        _exit(0);
      }
      // The parent must give up its copy of the writing end, or the read below would never see the
      // end of the text. Doing it before the next fork also keeps later children from inheriting
      // it.
      close(fds[1]);
      running.push_back({pid, fds[0], next++, {}});
    }
    std::vector<pollfd> polls;
    for (const Child& c : running) polls.push_back({c.fd, POLLIN, 0});
    if (poll(polls.data(), polls.size(), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    // polls[i] and running[i] are the same child, as polls was just built from running in order.
    // Going from the back lets the erase below leave the indices still to be visited unchanged.
    for (size_t i = polls.size(); i-- > 0;) {
      if (!(polls[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buf[8192];
      ssize_t n = read(running[i].fd, buf, sizeof(buf));
      if (n > 0) {
        running[i].text.append(buf, static_cast<size_t>(n));
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      // The child closed its end (zero bytes) or the read failed; either way no more text comes.
      finish(running[i]);
      running.erase(running.begin() + static_cast<long>(i));
    }
  }
  return answers;
}

nlohmann::json OutcomeAnswer(const Outcome& o) {
  nlohmann::json j = o.ToJson();
  j["winTime"] = o.winTime;
  j["monsters"] = o.monsters;
  j["killed"] = o.killed;
  j["score"] = o.score;
  j["endFrame"] = o.endFrame;
  // OutcomeFromAnswer reads these by position, so the order (two sculls, three, medal, one) must
  // change in both places together.
  j["thresholds"] = {o.bombs2Sculls, o.bombs3Sculls, o.bombsMedal, o.bombs1Sculls};
  if (!o.error.empty()) j["error"] = o.error;
  return j;
}

// The parent's half of OutcomeAnswer. An answer that cannot be read becomes an outcome with an
// error text and a score of -1e9, so that it sorts behind ordinary plays where the refinement
// ranks tries before errors are looked at.
Outcome OutcomeFromAnswer(const nlohmann::json& j) {
  std::string error;
  if (auto o = Outcome::FromJson(j, &error)) {
    if (auto t = j.find("thresholds"); t != j.end() && t->is_array() && t->size() == 4) {
      o->bombs2Sculls = (*t)[0].get<int>();
      o->bombs3Sculls = (*t)[1].get<int>();
      o->bombsMedal = (*t)[2].get<int>();
      o->bombs1Sculls = (*t)[3].get<int>();
    }
    o->winTime = j.value("winTime", -1.0);
    return *o;
  }
  Outcome bad;
  bad.error = error.empty() ? "unreadable answer" : error;
  bad.score = -1e9;
  return bad;
}

// The angle and speed behind a shot, after clamping. They are kept beside the shot list so that a
// refinement can step around them without working them back from the target point.
struct Candidate {
  double degrees, speed;
};

// A strict comparison: plays of equal score count as equal, and the stable sorts then leave the
// one tried earlier in front.
bool Better(const Outcome& a, const Outcome& b) { return a.score > b.score; }

}  // namespace

std::vector<Outcome> PlayForked(LevelSession& booted, const LevelRef& level,
                                const std::vector<std::vector<Shot>>& plays, const RunLimits& limits, int jobs) {
  auto answers = ForkEach(
      booted, plays.size(),
      [&](size_t i) {
        // `i` is captured by value because the returned function is called after the outer lambda,
        // and its parameter, are gone. The level is started inside the child, which is why
        // `booted` can serve any number of plays.
        return ChildFn([&, i](LevelSession& s) -> nlohmann::json {
          std::string error;
          if (!s.StartLevel(level, &error)) return {{"error", error}};
          return OutcomeAnswer(PlayShots(s, plays[i], limits));
        });
      },
      jobs);
  std::vector<Outcome> out;
  out.reserve(answers.size());
  for (const auto& a : answers) out.push_back(OutcomeFromAnswer(a));
  return out;
}

AimRange ProbeAim(LevelSession& booted, const LevelRef& level) {
  auto answers = ForkEach(
      booted, 1,
      [&](size_t) {
        return ChildFn([&](LevelSession& s) -> nlohmann::json {
          std::string error;
          if (!s.StartLevel(level, &error)) return {{"error", error}};
          nlohmann::json j = {{"tutorial", s.tutorial()}, {"boss", s.level() && s.level()->bossLevel}};
          // The cannon settles its barrel and its control in the first frames.
          for (int i = 0; i < 30; ++i) s.Frame();
          if (game::CannonController* c = s.cannon()) {
            // Aim works from this pivot and barrel length, so both must be taken from the same
            // point: the _dulo object where the cannon has one, else the cannon itself.
            eng::Vec3 pivot = c->_dulo ? c->_dulo->transform().position() : c->transform().position();
            eng::Vec3 muzzle = c->MuzzlePosition();
            j["cannon"] = {{"pivot", {pivot.x, pivot.y}},
                           {"barrel", (muzzle - pivot).Length()},
                           {"k", c->power * game::CannonController::kPowerFactor}};
          }
          if (eng::Camera* cam = eng::Camera::main()) j["viewWidth"] = cam->viewWidth();
          if (s.level() && s.level()->eliminatorLevel) {
            j["tapLevel"] = true;
            nlohmann::json targets = nlohmann::json::array();
            std::vector<const game::DestroyingBricksPool*> pools;
            eng::World& world = s.engine().world();
            for (game::DestroyingBrickController* b : world.FindObjectsOfType<game::DestroyingBrickController>()) {
              if (b->_breaked) continue;
              // A tap on any brick of a group breaks the group: one target for it.
              if (const game::DestroyingBricksPool* pool = b->_poolController.Get()) {
                if (std::find(pools.begin(), pools.end(), pool) != pools.end()) continue;
                pools.push_back(pool);
              }
              eng::Vec3 p = b->transform().position();
              targets.push_back({Shot::Round(p.x), Shot::Round(p.y)});
            }
            for (game::BlobController* b : world.FindObjectsOfType<game::BlobController>()) {
              eng::Vec3 p = b->transform().position();
              targets.push_back({Shot::Round(p.x), Shot::Round(p.y)});
            }
            j["tapTargets"] = targets;
            // Each bonus is divided by the level's factor in whole numbers before summing, so
            // remainders are lost bonus by bonus. With a factor of 2, bonuses of 3 and 4 give 1 +
            // 2 = 3, hence 6 on offer and not 7. The factor is held at 1 or more to keep the
            // division defined.
            int offer = 0;
            const int koeff = std::max(1, s.level()->EliminatorBombsKoeff());
            for (game::BonusController* b : world.FindObjectsOfType<game::BonusController>()) offer += b->bombsToAdd / koeff;
            j["bombsOnOffer"] = offer * koeff;
          }
          return j;
        });
      },
      1);
  AimRange g;
  const nlohmann::json& a = answers[0];
  if (a.contains("error")) {
    g.error = a["error"].get<std::string>();
    return g;
  }
  // Whatever the child left out takes the default: a level without a main camera, for one, gets a
  // view 16 wide.
  g.tutorial = a.value("tutorial", false);
  g.boss = a.value("boss", false);
  if (a.contains("cannon")) {
    g.hasCannon = true;
    g.pivotX = a["cannon"]["pivot"][0];
    g.pivotY = a["cannon"]["pivot"][1];
    g.barrel = a["cannon"]["barrel"];
    g.k = a["cannon"]["k"];
  }
  g.viewWidth = a.value("viewWidth", 16.0);
  g.tapLevel = a.value("tapLevel", false);
  g.bombsOnOffer = a.value("bombsOnOffer", 0);
  if (a.contains("tapTargets"))
    for (const auto& t : a["tapTargets"]) g.tapTargets.push_back({t[0].get<double>(), t[1].get<double>()});
  // On level ground a shot at 45 degrees carries speed squared over 9.81, so this is the speed
  // that carries two view widths. A view 16 wide gives the root of 9.81 * 32, about 17.7. The
  // floor of minSpeed + 1 keeps the range from being empty in a very narrow view.
  g.maxSpeed = std::max(g.minSpeed + 1, std::sqrt(9.81 * 2 * g.viewWidth));
  return g;
}

// Turns an angle and a launch speed into a release point. The speed grows by k for each unit past
// the muzzle, so the point lies barrel + speed / k from the pivot: with barrel 1, k 5 and speed 10
// that is 3 units. The time of -1 means the shot waits for the level to come to rest.
Shot AimRange::Aim(double degrees, double speed) const {
  double a = degrees * M_PI / 180.0;
  double r = barrel + speed / k;
  return {-1, Shot::Round(pivotX + r * std::cos(a)), Shot::Round(pivotY + r * std::sin(a))};
}

std::vector<Shot> AimRange::Grid(int angles, int speeds) const {
  std::vector<Shot> out;
  for (int a = 0; a < angles; ++a)
    for (int v = 0; v < speeds; ++v) {
      // A single step has no spacing to divide by, so it takes the middle of the range. The speeds
      // run fastest in the list: the first angle comes with its speeds in order, then the next
      // angle.
      double deg = angles > 1 ? maxDegrees * a / (angles - 1) : maxDegrees / 2;
      double speed = speeds > 1 ? minSpeed + (maxSpeed - minSpeed) * v / (speeds - 1) : (minSpeed + maxSpeed) / 2;
      out.push_back(Aim(deg, speed));
    }
  return out;
}

// sysconf gives -1 when it cannot tell the number of processors; the lower bound turns that into
// one job.
int JobsFor(int jobs) { return jobs > 0 ? jobs : static_cast<int>(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN))); }

namespace {
// In a challenge search a win that misses the challenge is a dead end: nothing more can be
// fired after it, so it ranks below every play still going.
void JudgeForChallenge(std::vector<Outcome>& outcomes, bool challenge) {
  // Clearing `won` keeps such a play from ending the search. Its score also falls below the -1e9
  // of an unreadable answer, yet stays above the -1e18 the best miss starts from.
  if (!challenge) return;
  for (Outcome& x : outcomes)
    if (x.won && !x.challengeMet) {
      x.won = false;
      x.score = -1e12;
    }
}
// Tap levels: taps one at a time, on each target not yet tapped and after each wait, keeping
// the best plays (wins first, then the bombs collected, then the monsters killed).
SearchResult TapSearch(LevelSession& booted, const LevelRef& level, const AimRange& g, const SearchOptions& o,
                       const RunLimits& limits) {
  SearchResult result;
  auto say = [&](const std::string& line) {
    if (o.progress) o.progress(line);
  };
  if (g.tapTargets.empty()) {
    result.error = "the tap level has nothing to tap";
    return result;
  }
  const int jobs = JobsFor(o.jobs);
  // Taps count from a little after the start (bricks take none before).
  const double firstAt = std::max(limits.firstShotAt, 1.0);
  // `used` holds the indices into tapTargets that `taps` went to, so that no target is tapped
  // twice in one play. `outcome` is filled in after the play has run.
  struct Play {
    std::vector<Shot> taps;
    std::vector<size_t> used;
    Outcome outcome;
  };
  // One empty play to begin with, so that the first round extends it like any other.
  std::vector<Play> beam = {Play{}};
  Outcome best;
  best.score = -1e18;
  // A target is tapped at most once, so there are never more rounds than targets. Otherwise the
  // limit is maxShots and four more: 10 taps for the default of 6.
  const size_t depth = std::min<size_t>(g.tapTargets.size(), static_cast<size_t>(std::max(1, o.maxShots)) + 4);
  for (size_t round = 1; round <= depth; ++round) {
    std::vector<Play> plays;
    for (const Play& base : beam)
      for (size_t t = 0; t < g.tapTargets.size(); ++t) {
        if (std::find(base.used.begin(), base.used.end(), t) != base.used.end()) continue;
        for (double wait : o.tapWaits) {
          Play p = base;
          // The first tap counts from firstAt, later ones from the tap before, at least 0.1 s on,
          // so that two taps never share a moment. With firstAt 1.5 and waits of 0.6 and then 0,
          // the taps fall at 2.1 and 2.2.
          double at = (p.taps.empty() ? firstAt : p.taps.back().t) + (p.taps.empty() ? wait : std::max(wait, 0.1));
          p.taps.push_back({Shot::Round(at, 2), g.tapTargets[t].first, g.tapTargets[t].second, true});
          p.used.push_back(t);
          plays.push_back(std::move(p));
        }
      }
    if (plays.empty()) break;
    std::vector<std::vector<Shot>> lists;
    for (const Play& p : plays) lists.push_back(p.taps);
    std::vector<Outcome> outcomes = PlayForked(booted, level, lists, limits, jobs);
    result.tries += static_cast<int>(outcomes.size());
    for (size_t i = 0; i < outcomes.size(); ++i) {
      if (!outcomes[i].error.empty()) {
        result.error = outcomes[i].error;
        return result;
      }
      plays[i].outcome = outcomes[i];
    }
    std::stable_sort(plays.begin(), plays.end(), [](const Play& a, const Play& b) { return Better(a.outcome, b.outcome); });
    const Outcome& top = plays.front().outcome;
    // Kept across rounds, since a play with one more tap may well score lower than a shorter one.
    if (Better(top, best)) best = top;
    say(level.Name() + ": tap " + std::to_string(round) + ": " + std::to_string(plays.size()) + " tries, best " +
        (top.won ? "won" : "not won") + ", " + std::to_string(top.collected) + " of " + std::to_string(g.bombsOnOffer) +
        " bombs, " + std::to_string(top.killed) + " of " + std::to_string(top.monsters) + " monsters");
    // A win that leaves bombs uncollected does not stop the search; plays not yet won may still
    // collect more.
    if (best.won && best.collected >= g.bombsOnOffer) break;
    beam.clear();
    // The plays are sorted, so the first ones not won are the best to carry on. They are moved out
    // of the list, so `top` must not be read after this loop; `best` is a copy and stays good.
    for (Play& p : plays) {
      // A play already won gains nothing from another tap.
      if (p.outcome.won) continue;
      if (static_cast<int>(beam.size()) >= std::max(1, o.tapBeam)) break;
      beam.push_back(std::move(p));
    }
    if (beam.empty()) break;
  }
  result.best = best;
  if (best.won) result.winningTries = 1;
  return result;
}

}  // namespace

SearchResult Autoplay(const SessionOptions& sessionOptions, const LevelRef& level, const SearchOptions& o,
                      const RunLimits& limits) {
  LevelSession booted(sessionOptions);
  SearchResult result;
  if (!booted.Boot(&result.error)) return result;
  AimRange g = ProbeAim(booted, level);
  if (!g.error.empty()) {
    result.error = g.error;
    return result;
  }
  return AutoplayFrom(booted, level, g, o, limits);
}

// Handles the special levels first and returns from each: taps, tutorial, then boss. What is left
// needs a cannon. The grid search then adds one shot per pass to the lists in the beam, so the
// first pass that wins gives the shortest winning list it has come across.
SearchResult AutoplayFrom(LevelSession& booted, const LevelRef& level, const AimRange& g, const SearchOptions& o,
                          const RunLimits& limits) {
  SearchResult result;
  auto say = [&](const std::string& line) {
    if (o.progress) o.progress(line);
  };
  const int jobs = JobsFor(o.jobs);

  if (g.tapLevel) return TapSearch(booted, level, g, o, limits);
  if (g.tutorial) {
    // The hands say where to shoot; tap each as soon as it may be tapped.
    std::vector<Shot> taps(20, Shot{});
    auto outcomes = PlayForked(booted, level, {taps}, limits, 1);
    result.best = outcomes[0];
    result.tries = 1;
    result.winningTries = result.best.won ? 1 : 0;
    if (!result.best.error.empty()) result.error = result.best.error;
    say(level.Name() + ": tutorial, " + std::to_string(result.best.shots.size()) + " taps, " +
        (result.best.won ? "won" : "not won"));
    return result;
  }
  // PlayForked needs its shots beforehand, while PlayBossFight times them during the play, so this
  // branch gives ForkEach a child function of its own.
  if (g.boss && g.hasCannon) {
    // A boss is shot at as it shows itself: one play, its shots timed.
    auto answers = ForkEach(
        booted, 1,
        [&](size_t) {
          return ChildFn([&](LevelSession& s) -> nlohmann::json {
            std::string why;
            if (!s.StartLevel(level, &why)) return {{"error", why}};
            return OutcomeAnswer(PlayBossFight(s, limits));
          });
        },
        1);
    result.best = OutcomeFromAnswer(answers[0]);
    result.tries = 1;
    result.winningTries = result.best.won ? 1 : 0;
    if (!result.best.error.empty()) result.error = result.best.error;
    say(level.Name() + ": boss fight, " + std::to_string(result.best.shots.size()) + " timed shots, " +
        (result.best.won ? "won" : "not won"));
    return result;
  }
  if (!g.hasCannon) {
    result.error = "the level has no cannon to play with";
    return result;
  }

  const double minSpeed = g.minSpeed;
  const double maxSpeed = g.maxSpeed;

  // The shot lists carried on: the given first shots, or nothing, to begin.
  std::vector<Outcome> beam = {Outcome{}};
  Outcome bestMiss;
  bestMiss.score = -1e18;
  // The given shots are played once by themselves and count as a try. Their outcome becomes the
  // only list in the beam; maxShots then counts the shots added after them.
  if (!o.firstShots.empty()) {
    Outcome first = PlayForked(booted, level, {o.firstShots}, limits, 1)[0];
    ++result.tries;
    if (!first.error.empty()) {
      result.error = first.error;
      return result;
    }
    if (first.won) {
      // Won already; in a challenge search a win that misses the challenge leaves nothing to fire.
      result.best = first;
      if (o.challenge && !first.challengeMet) result.best.won = false;
      else result.winningTries = 1;
      return result;
    }
    bestMiss = first;
    beam = {first};
  }

  for (int shot = 1; shot <= o.maxShots; ++shot) {
    std::vector<std::pair<std::vector<Shot>, Candidate>> plays;
    // Adds one try: the prefix and one more shot. Refinement may step outside the first grid, up
    // to 89 degrees and a fifth above maxSpeed, but no further.
    auto add = [&](const std::vector<Shot>& prefix, Candidate c) {
      c.degrees = std::clamp(c.degrees, 0.0, 89.0);
      c.speed = std::clamp(c.speed, minSpeed, maxSpeed * 1.2);
      std::vector<Shot> shots = prefix;
      shots.push_back(g.Aim(c.degrees, c.speed));
      // Different candidates can end at one release point, through the clamping (-1 and 0 degrees
      // both become 0) or the rounding of targets. Such a repeat is dropped, as it would play out
      // the same. Moments are not compared. The sizes are compared before std::equal runs, so it
      // never reads past the other list.
      for (const auto& p : plays)
        if (p.first.back().x == shots.back().x && p.first.back().y == shots.back().y && p.first.size() == shots.size() &&
            std::equal(prefix.begin(), prefix.end(), p.first.begin(),
                       [](const Shot& a, const Shot& b) { return a.x == b.x && a.y == b.y; }))
          return;
      plays.push_back({std::move(shots), c});
    };
    for (const Outcome& base : beam)
      for (int a = 0; a < o.angleSteps; ++a)
        for (int v = 0; v < o.speedSteps; ++v) {
          // The default 23 steps over 88 degrees lie 4 degrees apart.
          double deg = o.angleSteps > 1 ? g.maxDegrees * a / (o.angleSteps - 1) : 45.0;
          double speed = o.speedSteps > 1 ? minSpeed + (maxSpeed - minSpeed) * v / (o.speedSteps - 1) : maxSpeed / 2;
          add(base.shots, {deg, speed});
        }

    // The lists go out in the order of `plays`, so outcomes[i] belongs to plays[i]. The refinement
    // relies on this and keeps it by appending to both in step.
    std::vector<Outcome> outcomes = PlayForked(booted, level, [&] {
      std::vector<std::vector<Shot>> lists;
      for (auto& p : plays) lists.push_back(p.first);
      return lists;
    }(), limits, jobs);
    JudgeForChallenge(outcomes, o.challenge);
    result.tries += static_cast<int>(outcomes.size());

    // The spacing of the grid just played. A refinement divides it by half + 1: with 5 points per
    // axis half is 2, so around a try the angles are 4/3 and 8/3 degrees off to either side, short
    // of the neighbours at 4. The next round starts from 4/3.
    double degStep = g.maxDegrees / std::max(1, o.angleSteps - 1);
    double speedStep = (maxSpeed - minSpeed) / std::max(1, o.speedSteps - 1);
    for (int round = 0; round < o.refineRounds; ++round) {
      bool anyWin = std::any_of(outcomes.begin(), outcomes.end(), [](const Outcome& x) { return x.won; });
      if (anyWin) break;
      std::vector<size_t> order(outcomes.size());
      for (size_t i = 0; i < order.size(); ++i) order[i] = i;
      std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return Better(outcomes[a], outcomes[b]); });
      size_t before = plays.size();
      int half = o.refineSteps / 2;
      for (int t = 0; t < o.refineTop && t < static_cast<int>(order.size()); ++t) {
        // This must be a copy: `add` appends to `plays`, which may move its elements and leave a
        // reference dangling.
        auto [prefixAndShot, c] = plays[order[static_cast<size_t>(t)]];
        std::vector<Shot> prefix(prefixAndShot.begin(), prefixAndShot.end() - 1);
        for (int a = -half; a <= half; ++a)
          for (int v = -half; v <= half; ++v)
            if (a || v) add(prefix, {c.degrees + degStep * a / (half + 1), c.speed + speedStep * v / (half + 1)});
      }
      degStep /= (half + 1);
      speedStep /= (half + 1);
      std::vector<std::vector<Shot>> lists;
      // Only the tries added in this round are run; the earlier ones have their outcomes already.
      for (size_t i = before; i < plays.size(); ++i) lists.push_back(plays[i].first);
      auto more = PlayForked(booted, level, lists, limits, jobs);
      JudgeForChallenge(more, o.challenge);
      result.tries += static_cast<int>(more.size());
      outcomes.insert(outcomes.end(), more.begin(), more.end());
    }

    // One failed try ends the whole search with its error, and no best play is returned.
    for (const Outcome& x : outcomes)
      if (!x.error.empty()) {
        result.error = x.error;
        return result;
      }
    std::vector<size_t> order(outcomes.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return Better(outcomes[a], outcomes[b]); });
    const Outcome& top = outcomes[order[0]];
    int wins = 0;
    // Counts the wins that took as many bombs as the best one, a measure of how exact the shot has
    // to be.
    for (const Outcome& x : outcomes)
      if (x.won && x.bombs == top.bombs) ++wins;
    say(level.Name() + ": shot " + std::to_string(shot) + ": " + std::to_string(outcomes.size()) + " tries, " +
        (top.won ? "won with " + std::to_string(top.bombs) + " bombs by " + std::to_string(wins) + " of them"
                 : "best kills " + std::to_string(top.killed) + " of " + std::to_string(top.monsters)));
    if (top.won) {
      result.best = top;
      result.winningTries = wins;
      return result;
    }
    // Remembered over the passes, because a further shot does not have to bring the play closer to
    // a win.
    if (Better(top, bestMiss)) bestMiss = top;
    beam.clear();
    for (size_t i = 0; i < order.size() && static_cast<int>(beam.size()) < std::max(1, o.beam); ++i)
      beam.push_back(outcomes[order[i]]);
  }
  // The shots ran out without a win; winningTries stays 0 and the closest miss is returned.
  result.best = bestMiss;
  return result;
}

}  // namespace tools::level
