/*
 * Plays a list of shots through a level frame by frame, sums up the play as a scored Outcome, and
 * turns shots and outcomes into JSON and back. RunLevel boots a session and starts the level, then
 * hands over to PlayShots, which needs a level already running. Each turn of its loop reads the
 * state, may queue one shot or end the play, and only then steps a frame, after which a Watch
 * notes new blasts. Shots without a time wait for the level to come to rest; the moment they are
 * fired at is written into the outcome, so the same list can later be played by time.
 */
#include "tools/level/level_run.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/physics/physics_types.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene/engine.h"
#include "game/boss/boss_level_controller.h"
#include "game/level/cannon_ball_controller.h"
#include "game/level/cannon_controller.h"
#include "game/level/explosion_controller.h"
#include "game/level/fire_controller.h"
#include "game/level/hands_tutorial_controller.h"
#include "game/level/level_controller.h"
#include "game/level/monstr_controller.h"
#include "game/level/tutorial_hand_controller.h"

namespace tools::level {

namespace {

constexpr double kBlastSeconds = 0.4;      // a blast is over this long after it was set off
constexpr double kFarFromMonster = 20;     // the distance a monster no blast came near counts as

double Round4(double v) { return Shot::Round(v, 4); }

// Rounds instead of cutting off: a frame number divided by the rate and multiplied again can land
// a hair below the whole number, and cutting would then lose a frame.
long FrameOf(double t) { return std::lround(t * LevelSession::kFps); }

bool CannonReady(LevelSession& s) {
  game::CannonController* c = s.cannon();
  return c && c->canControl && !c->IsPauseBeforeShoot() && !c->IsLevelPassed();
}

// Tutorial hands still to come (the current one included).
bool HandsLeft(LevelSession& s) {
  // _currentHand is an index: with three hands, 2 is the last one and still counts, while 3 means
  // that all are done.
  for (game::HandsTutorialController* hands : s.engine().world().FindObjectsOfType<game::HandsTutorialController>())
    if (hands->_currentHand < static_cast<int>(hands->_hands.size())) return true;
  return false;
}

// What one play watches as it goes: where blasts went off and when.
class Watch {
 public:
  // Has to run after every frame, because an explosion is only seen while it is blowing. Each is
  // noted once, with the place and frame of its first sighting copied, so the record does not
  // depend on the object afterwards.
  void AfterFrame(LevelSession& s) {
    long f = s.levelFrame();
    for (game::ExplosionController* e : s.engine().world().FindObjectsOfType<game::ExplosionController>()) {
      if (!e->blowing) continue;
      bool known = std::any_of(blasts_.begin(), blasts_.end(), [e](const Blast& b) { return b.explosion.Get() == e; });
      if (!known) blasts_.push_back({e, e->transform().position().xy(), f});
    }
  }
  bool BlastUnderWay(long frame) const {
    for (const Blast& b : blasts_)
      if (frame - b.frame < std::lround(kBlastSeconds * LevelSession::kFps)) return true;
    return false;
  }
  // Shot serves here as a plain record of time and place; these are not shots to be fired.
  std::vector<Shot> Blasts() const {
    std::vector<Shot> out;
    for (const Blast& b : blasts_)
      out.push_back({static_cast<double>(b.frame) / LevelSession::kFps, Shot::Round(b.at.x, 2), Shot::Round(b.at.y, 2)});
    return out;
  }
  // Distance from the nearest blast to a point.
  double Nearest(eng::Vec2 p) const {
    // Starting from the cap means that a blast farther away than 20 counts the same as no blast.
    double best = kFarFromMonster;
    for (const Blast& b : blasts_) best = std::min(best, static_cast<double>((b.at - p).Length()));
    return best;
  }

 private:
  struct Blast {
    eng::Handle<game::ExplosionController> explosion;
    eng::Vec2 at;
    long frame;
  };
  std::vector<Blast> blasts_;
};

// Finds whatever could still change the play: a lit or moving bomb, a dying monster, a living
// monster in a fire, or another body that is awake. Blasts are not looked at, so PlayShots asks
// its Watch about them as well. An unlit bomb lying asleep does not stand in the way.
bool RestingApartFromBlasts(LevelSession& s) {
  eng::World& world = s.engine().world();
  for (game::CannonBallController* bomb : world.FindObjectsOfType<game::CannonBallController>()) {
    if (bomb->_isDying) continue;
    if (bomb->IsIgnited()) return false;
    if (eng::RigidBody* rb = bomb->GetComponent<eng::RigidBody>(); rb && !rb->isKinematic() && rb->IsAwake()) return false;
  }
  for (game::MonstrController* m : world.FindObjectsOfType<game::MonstrController>())
    if (m->_isDying) return false;
  for (game::FireController* fire : world.FindObjectsOfType<game::FireController>())
    for (const auto& actor : fire->__collidersInFire)
      if (auto* m = dynamic_cast<game::MonstrController*>(actor.Get()); m && !m->_isDying) return false;
  const int pieces = eng::LayerMask::NameToLayer("PieceLayer");
  for (eng::RigidBody* rb : world.FindObjectsOfType<eng::RigidBody>()) {
    if (rb->isKinematic() || !rb->simulated()) continue;
    // Bodies on the piece layer may go on tumbling without holding up the next shot.
    if (rb->gameObject().layer() == pieces) continue;
    if (rb->IsAwake()) return false;
  }
  return true;
}

// Placed cannons that fire by themselves: a tap level with one of them never comes to rest for long.
bool TimedCannons(LevelSession& s) {
  for (game::CannonController* c : s.engine().world().FindObjectsOfType<game::CannonController>())
    if (c->eliminatorCannon && c->shotFrequency > 0 && c->isActiveAndEnabled()) return true;
  return false;
}

// A boss hit for the last time dies slowly: its win comes seconds later, with the level at rest.
bool BossDying() {
  // On a level without a boss the cast gives null and the answer is false.
  auto* boss = dynamic_cast<game::BossLevelController*>(game::BossLevelControllerBase::bossLevelController.Get());
  return boss && boss->state() == game::BossStates::DYING;
}

// Keeps a monster's last seen place, so that after the play the score can measure how close the
// blasts came to it.
struct MonsterMark {
  eng::Handle<eng::SceneObject> object;
  eng::Vec2 last;
};

}  // namespace

bool LevelAtRest(LevelSession& session) { return RestingApartFromBlasts(session); }

nlohmann::json ShotsToJson(const std::vector<Shot>& shots) {
  nlohmann::json out = nlohmann::json::array();
  // A shot's kind is told by its key, "tap" or "target". Write shots as fired: ShotsFromJson
  // refuses a negative time, which is how a shot to be fired at rest is marked.
  for (const Shot& s : shots) out.push_back({{"t", Round4(s.t)}, {s.tap ? "tap" : "target", {s.x, s.y}}});
  return out;
}

std::optional<std::vector<Shot>> ShotsFromJson(const nlohmann::json& j, std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<std::vector<Shot>> {
    if (error) *error = why;
    return std::nullopt;
  };
  if (!j.is_array()) return fail("\"shots\" must be a list");
  std::vector<Shot> out;
  for (size_t i = 0; i < j.size(); ++i) {
    const auto& s = j[i];
    std::string where = "shot " + std::to_string(i) + ": ";
    // The order matters: reading a missing key from a const JSON value is not allowed, so
    // contains() must come before s["t"].
    if (!s.is_object() || !s.contains("t") || !s["t"].is_number() || s["t"].get<double>() < 0)
      return fail(where + "\"t\" must be a time in seconds");
    const bool tap = s.contains("tap");
    if (tap && s.contains("target")) return fail(where + "a shot is a \"tap\" or has a \"target\", not both");
    // With neither key present this is a null value, which fails the array check below and gives
    // the "target" message.
    const auto& t = tap ? s["tap"] : s.contains("target") ? s["target"] : nlohmann::json();
    if (!t.is_array() || t.size() != 2 || !t[0].is_number() || !t[1].is_number())
      return fail(where + (tap ? "\"tap\" must be [x, y]" : "\"target\" must be [x, y]"));
    double x = t[0].get<double>(), y = t[1].get<double>();
    if (!std::isfinite(x) || !std::isfinite(y) || std::abs(x) > 1e4 || std::abs(y) > 1e4)
      return fail(where + "\"target\" is out of the world");
    out.push_back({s["t"].get<double>(), x, y, tap});
  }
  return out;
}

// Win time, kills, score and end frame are left out, so an outcome read back from this text has
// their defaults, such as -1 for the win time.
nlohmann::json Outcome::ToJson() const {
  nlohmann::json j = {{"won", won}, {"bombs", bombs}, {"seconds", seconds}, {"shots", ShotsToJson(shots)}};
  if (tapLevel) {
    j["kind"] = "tap";
    j["collected"] = collected;
  }
  if (hasChallenge) j["challenge"] = challengeMet;
  return j;
}

std::optional<Outcome> Outcome::FromJson(const nlohmann::json& j, std::string* error) {
  if (!j.is_object()) {
    if (error) *error = "expected an object";
    return std::nullopt;
  }
  Outcome o;
  o.won = j.value("won", false);
  o.bombs = j.value("bombs", 0);
  o.seconds = j.value("seconds", 0);
  o.winTime = j.value("winTime", -1.0);
  o.monsters = j.value("monsters", 0);
  o.killed = j.value("killed", 0);
  o.score = j.value("score", 0.0);
  o.endFrame = j.value("endFrame", 0L);
  o.error = j.value("error", std::string());
  // The key's presence says that the level has a challenge, and its value whether it was met;
  // "challenge": false is therefore not the same as no key.
  o.hasChallenge = j.contains("challenge");
  o.challengeMet = j.value("challenge", false);
  o.tapLevel = j.value("kind", std::string()) == "tap";
  o.collected = j.value("collected", 0);
  auto shots = ShotsFromJson(j.value("shots", nlohmann::json::array()), error);
  if (!shots) return std::nullopt;
  o.shots = *shots;
  return o;
}

// Shots are fired in list order, one at a time. One with t of 0 or more aims for that moment; one
// with a negative t waits for rest. The play ends on a win, at the time limit, or when nothing
// more can come of it.
Outcome PlayShots(LevelSession& s, const std::vector<Shot>& shots, const RunLimits& limits) {
  Outcome out;
  game::LevelController* level = s.level();
  if (!level) {
    out.error = "no level is running";
    return out;
  }
  const bool tapLevel = level->eliminatorLevel;
  const bool tutorial = s.tutorial() && !tapLevel;
  out.tapLevel = tapLevel;
  // An aimed release needs the drag frames before it; a tap needs none.
  const long lead = tutorial ? 0 : LevelSession::kDragFrames;
  const long maxFrame = FrameOf(limits.maxLevelSeconds);
  const long settleFrames = FrameOf(limits.settleMax);
  const long minGap = FrameOf(limits.minAfterShot);
  const long firstAt = FrameOf(limits.firstShotAt);

  std::vector<MonsterMark> monsters;
  for (eng::SceneObject* m : eng::FindObjectsWithTag("Monster")) monsters.push_back({m, m->transform().position().xy()});
  for (eng::SceneObject* m : eng::FindObjectsWithTag("MonstersBox")) monsters.push_back({m, m->transform().position().xy()});

  Watch watch;
  size_t next = 0;
  // A tap level's placed cannons may win it without a tap: it is watched from its first frame.
  long lastRelease = tapLevel ? 0 : std::numeric_limits<long>::min() / 2;
  // Set to the frame after the shot, so a shot for frame 100 keeps the loop busy until the
  // upcoming frame is 102.
  long pendingUntil = -1;  // a scheduled release or tap not played yet
  long wonAt = -1;

  for (;;) {
    level = s.level();
    if (!level) break;
    const long now = s.levelFrame();
    // The figures are taken once, at the first frame that shows the win, so frames played on
    // afterwards cannot change them.
    if (wonAt < 0 && level->IsLevelPassed()) {
      wonAt = now;
      out.won = true;
      out.bombs = level->_shotedBombs;
      out.collected = level->GetCollectedBombs();
      out.seconds = level->_secondsPassedFromTheBegginningTheLevel;
      out.winTime = static_cast<double>(now) / LevelSession::kFps;
    }
    if (wonAt >= 0 && now - wonAt >= FrameOf(limits.afterWinSeconds)) break;
    if (now >= maxFrame) break;

    const long upcoming = s.nextFrame();
    const bool busy = pendingUntil >= upcoming || s.inputPending();
    const bool resting = !busy && !watch.BlastUnderWay(now) && RestingApartFromBlasts(s);
    // Outside tap levels lastRelease starts at half the lowest long, so this holds before the
    // first shot, which then waits only for firstAt. The lowest value itself would overflow in the
    // subtraction.
    const bool waitedLongEnough = now - lastRelease >= settleFrames;

    if (wonAt < 0 && next < shots.size() && !busy) {
      const Shot& shot = shots[next];
      long fire = -1;
      Shot fired = shot;
      const long shotLead = shot.tap ? 0 : lead;
      if (shot.t >= 0) {
        // Queues a timed shot just when its drag has to begin. With a lead of 10 and a shot due at
        // frame 100, it waits while the upcoming frame is below 90 and is queued at 90; if the
        // loop only gets to it at 95, it fires at 105.
        fire = std::max(FrameOf(shot.t), upcoming + shotLead);
        if (FrameOf(shot.t) > upcoming + shotLead) fire = -1;  // not yet time to start it
      } else if (shot.tap) {
        if (now >= firstAt && now - lastRelease >= minGap && (resting || waitedLongEnough)) fire = upcoming;
      } else if (now >= firstAt && now - lastRelease >= minGap && (resting || waitedLongEnough)) {
        // The player's hand decides where a tutorial shot goes: the coordinates passed in are
        // replaced by the hand's point, and those are what the outcome records.
        if (tutorial) {
          game::TutorialHandController* hand = s.currentHand();
          if (hand && CannonReady(s) && hand->pointForTap) {
            eng::Vec2 p = hand->pointForTap->transform().position().xy();
            fired.x = Shot::Round(p.x);
            fired.y = Shot::Round(p.y);
            fire = upcoming;
          }
        } else if (CannonReady(s)) {
          fire = upcoming + lead;
        }
      }
      if (fire >= 0) {
        // Turns "at rest" into a fixed time. Played again under the same seed, it rounds back to
        // the same frame and is queued at the same moment.
        fired.t = static_cast<double>(fire) / LevelSession::kFps;
        eng::Vec2 target{static_cast<float>(fired.x), static_cast<float>(fired.y)};
        if (tutorial || shot.tap) s.QueueTap(fire, target);
        else s.QueueRelease(fire, target);
        out.shots.push_back(fired);
        lastRelease = fire;
        pendingUntil = fire + 1;
        ++next;
      }
    }

    if (wonAt < 0 && !busy && now - lastRelease >= minGap) {
      // A tutorial may be given more shots than it has hands; the surplus does not keep the play
      // going.
      const bool noMoreShots = next >= shots.size() || (tutorial && !HandsLeft(s));
      // A lull between the shots of a self-firing cannon is not the end, so such a level runs
      // until settleMax has passed since the last tap.
      const bool quiet = resting && !(tapLevel && TimedCannons(s));
      if (noMoreShots && (quiet || waitedLongEnough) && !BossDying()) break;
      // Shots fired at rest that can never be fired (no cannon, no hand coming) end the play too.
      if (!noMoreShots && shots[next].t < 0 && waitedLongEnough && resting && now >= firstAt) {
        // A cannon that is there but not ready yet still counts, so the play goes on waiting for
        // it.
        bool canFire = tutorial ? s.currentHand() != nullptr || HandsLeft(s) : tapLevel || s.cannon() != nullptr;
        if (!canFire) break;
      }
    }

    s.Frame();
    watch.AfterFrame(s);
    if (limits.afterFrame) limits.afterFrame(s);
    // A monster that is gone keeps the place where it was last seen.
    for (MonsterMark& m : monsters)
      if (eng::SceneObject* o = m.object.Get()) m.last = o->transform().position().xy();
  }

  level = s.level();
  out.endFrame = s.levelFrame();
  out.blasts = watch.Blasts();
  if (level) {
    out.monsters = level->totalMonstersOnTheLevel;
    // The remaining count can drop below zero; without the clamp, 5 monsters with -1 left would
    // give 6 kills.
    out.killed = level->totalMonstersOnTheLevel - std::max(0, level->_totalMonsters);
    out.bombs1Sculls = level->bombs1Sculls;
    out.bombs2Sculls = level->bombs2Sculls;
    out.bombs3Sculls = level->bombs3Sculls;
    out.bombsMedal = level->bombsMedal;
    if (!out.won) {
      out.bombs = level->_shotedBombs;
      out.collected = level->GetCollectedBombs();
    }
  }
  if (out.won && level && (level->isCPEnable || level->isPCEnable)) {
    // Judged as the win panel does, by the keys it stores.
    out.hasChallenge = true;
    // Must come before the keys are read, since it is this call that stores them. When both kinds
    // are enabled, meeting one is enough.
    level->CheckSpecialAchievements();
    auto& prefs = s.engine().prefs();
    auto met = [&](const std::string& key) { return !key.empty() && prefs.GetInt(key, 0) == 1; };
    out.challengeMet = (level->isPCEnable && met(level->achievementKeyPC)) || (level->isCPEnable && met(level->achievementKeyCP));
  }
  if (out.won && tapLevel) {
    // Tap levels: the more bombs collected the better, then the sooner.
    out.score = 1e6 + 1000.0 * out.collected - out.winTime;
  } else if (out.won) {
    // The million keeps wins above failed plays, and one bomb fewer outweighs up to 1000 s. Two
    // bombs and a win at 20 s give 997980.
    out.score = 1e6 - 1000.0 * out.bombs - out.winTime;
  } else if (tapLevel) {
    // A kill is worth more than three collected bombs.
    out.score = 1000.0 * out.killed + 300.0 * out.collected;
  } else {
    double near = 0;
    for (const MonsterMark& m : monsters) {
      eng::SceneObject* o = m.object.Get();
      bool alive = false;
      if (o) {
        auto* mc = o->GetComponent<game::MonstrController>();
        // A marked object without a monster controller counts as alive for as long as it exists.
        alive = !mc || !mc->_isDying;
      }
      if (alive) near += watch.Nearest(m.last);
    }
    // Ranks failed plays so that a search can tell a near miss. Two kills and one survivor 3.5
    // from the closest blast give 1996.5; a survivor costs 20 at most, so a kill outweighs many of
    // them.
    out.score = 1000.0 * out.killed - near;
  }
  return out;
}

// The session lives only for this call, and StartLevel is not tried when Boot fails. An error
// leaves the rest of the outcome at its defaults.
Outcome RunLevel(const SessionOptions& options, const LevelRef& level, const std::vector<Shot>& shots,
                 const RunLimits& limits) {
  LevelSession session(options);
  Outcome out;
  std::string error;
  if (!session.Boot(&error) || !session.StartLevel(level, &error)) {
    out.error = error;
    return out;
  }
  return PlayShots(session, shots, limits);
}

}  // namespace tools::level
