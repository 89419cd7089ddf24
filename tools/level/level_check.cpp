/*
 * Builds the report on one level in two stages. CheckStill boots a session, starts the level,
 * inspects what the scene holds, compares the thresholds with the stored solution, then runs some
 * seconds without a shot and gathers the log. CheckLevel adds the measured difficulty and
 * soft-locks, but only when asked to, when the first stage found no errors and when the level is
 * not played by taps. Findings collect in one CheckReport, whose ok() depends on the errors alone;
 * ToJson and ToText write it out.
 */
#include "tools/level/level_check.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "engine/physics/collider.h"
#include "engine/physics/joint.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/engine.h"
#include "game/core/constants.h"
#include "game/core/notification_center.h"
#include "game/level/bonus_controller.h"
#include "game/level/brick_wall_pool_controller.h"
#include "game/level/cannon_ball_controller.h"
#include "game/level/cannon_controller.h"
#include "game/level/destroying_brick_controller.h"
#include "game/level/destroying_brick_wall_controller.h"
#include "game/level/destroying_dynamic_object_controller.h"
#include "game/level/fire_controller.h"
#include "game/level/damaging_object.h"
#include "game/level/hands_tutorial_controller.h"
#include "game/level/killing_spike_controller.h"
#include "game/level/monster_box_controller.h"
#include "game/level/level_controller.h"
#include "game/level/monstr_controller.h"
#include "tools/level/body_type_check.h"
#include "tools/level/boss_check.h"
#include "tools/level/level_run.h"
#include "tools/level/level_solution.h"

namespace tools::level {

nlohmann::json CheckReport::ToJson() const {
  nlohmann::json j = {{"level", level},       {"ok", ok()},         {"errors", errors},
                      {"warnings", warnings}, {"counts", counts}, {"thresholds", thresholds}};
  // A missing key means the value was not measured. An empty softLocks list says something else:
  // the shots were tried and none of them trapped the player.
  if (difficulty) j["difficulty"] = Shot::Round(difficulty->share, 4);
  if (softLocks) j["softLocks"] = ShotsToJson(softLocks->trapping);
  return j;
}

std::string CheckReport::ToText() const {
  std::ostringstream out;
  out << "level " << level << ": "
      << (ok() ? "ok" : std::to_string(errors.size()) + " error" + (errors.size() == 1 ? "" : "s")) << ", "
      << warnings.size() << " warning" << (warnings.size() == 1 ? "" : "s") << "\n";
  for (const auto& e : errors) out << "  error: " << e << "\n";
  for (const auto& w : warnings) out << "  warning: " << w << "\n";
  out << "  counts:";
  for (const auto& [k, v] : counts) out << " " << k << " " << v << ";";
  out << "\n";
  // Only CheckStill's tap branch stores bombs1Sculls, so the key tells the two kinds of level
  // apart. A tap level's values are steps added to one another: 2, 3, 4 and 1 print as two skulls
  // from 5, three skulls from 9 and the medal at exactly 10. When the level did not start,
  // thresholds is null and neither line is printed.
  if (thresholds.contains("bombs1Sculls")) {
    // A tap level: bombs to collect for each result.
    int b1 = thresholds["bombs1Sculls"], b2 = thresholds["bombs2Sculls"], b3 = thresholds["bombs3Sculls"],
        bm = thresholds["bombsMedal"];
    out << "  thresholds: two skulls from " << b1 + b2 << ", three skulls from " << b1 + b2 + b3
        << ", the medal at exactly " << b1 + b2 + b3 + bm << " bombs collected\n";
  } else if (!thresholds.is_null())
    out << "  thresholds: medal at " << thresholds["bombsMedal"] << ", three skulls at " << thresholds["bombs3Sculls"]
        << ", two skulls at " << thresholds["bombs2Sculls"] << " bombs\n";
  if (difficulty) {
    char share[32];
    // The share is a fraction, so 0.034 is printed as 3.4%.
    std::snprintf(share, sizeof(share), "%.1f%%", 100 * difficulty->share);
    out << "  difficulty: " << share << " (" << difficulty->wins << " of " << difficulty->shots
        << " single shots win within three skulls)\n";
  }
  if (softLocks) {
    out << "  soft-locks: " << softLocks->trapping.size() << " of " << softLocks->tried << " random first shots";
    if (!softLocks->trapping.empty()) out << " leave it unwinnable: " << ShotsToJson(softLocks->trapping).dump();
    out << "\n";
  }
  return out.str();
}

namespace {

template <class T> int Count(eng::World& w) { return static_cast<int>(w.FindObjectsOfType<T>().size()); }

// Objects whose behaviour the game finds by a tag they must carry.
template <class T>
void NeedTag(eng::World& w, const char* tag, const char* what, std::vector<std::string>& warnings) {
  for (T* c : w.FindObjectsOfType<T>())
    if (c->gameObject().tag() != tag)
      warnings.push_back(std::string(what) + " \"" + c->gameObject().name() + "\" is not tagged \"" + tag + "\"");
}

}  // namespace

namespace {

// What the level holds and does when nobody shoots; whether it is a tutorial, and whether it is
// played by taps, comes back too.
CheckReport CheckStill(const SessionOptions& options, const LevelRef& ref, double seconds, bool& tutorial,
                       bool& tapLevel) {
  CheckReport r;
  r.level = ref.Name();
  LevelSession s(options);
  std::string error;
  // A failed boot or start returns a report holding just that error. The two flags then keep the
  // values the caller gave them, and CheckLevel stops at the error.
  if (!s.Boot(&error)) {
    r.errors.push_back(error);
    return r;
  }
  // Marks where the log stands after the boot, so that only lines written from the start of the
  // level onwards end up in the report.
  size_t logFrom = eng::Log::Lines().size();
  if (!s.StartLevel(ref, &error)) {
    r.errors.push_back(error);
    return r;
  }
  game::LevelController* level = s.level();
  eng::World& world = s.engine().world();
  tutorial = s.tutorial();
  tapLevel = level->eliminatorLevel;

  // What the sunrise needs, as the controller found it when the level opened.
  if (!level->bossLevel) {
    // These are warnings and not errors: a level without its sunrise can still be won.
    auto need = [&](bool found, const std::string& what) {
      if (!found) r.warnings.push_back("no " + what + ": the sunrise cannot play");
    };
    need(static_cast<bool>(level->_backNightRenderer), "night background (an object tagged \"BackNight\" with a sprite)");
    need(static_cast<bool>(level->_backDayRenderer), "day background (an object tagged \"BackDay\" with a sprite)");
    need(static_cast<bool>(level->_skyNightRenderer), "night sky (\"Sky_night\" with a sprite)");
    need(static_cast<bool>(level->_skyDayRenderer), "day sky (\"Sky_day\" with a sprite)");
    need(static_cast<bool>(level->_theMoon), "moon (\"theMoon\", with the sun)");
    need(static_cast<bool>(level->_theSun), "sun (\"theSun\", with the moon)");
    // Looked at only when there is a sun, since a missing one has been reported just above. An end
    // point within 0.0001 of the sun's position counts as no movement.
    if (eng::SceneObject* sun = level->_theSun.Get(); sun && (level->_endPointOfSun - sun->transform().position()).Length() < 1e-4f)
      r.warnings.push_back("the sun does not move at sunrise (no \"EndPointForTheSun\", or one on the sun)");
    if (eng::SceneObject* moon = level->_theMoon.Get();
        moon && (level->_endPointOfMoon - moon->transform().position()).Length() < 1e-4f)
      r.warnings.push_back("the moon does not move at sunrise (no \"EndPointForTheMoon\", or one on the moon)");
  }
  if (!level->eliminatorLevel && !level->_cannonScript)
    r.warnings.push_back("no cannon (an object tagged \"Cannon\" with a CannonController)");
  // A boss level is won by its boss, not by its monsters.
  if (level->bossLevel) CheckBossLevel(world, r.errors, r.warnings, r.counts);
  else if (level->totalMonstersOnTheLevel <= 0) r.errors.push_back("no monsters: the level can never be won");
  if (level->winPanelTemplate.empty()) r.warnings.push_back("no winPanelTemplate: the win shows no panel");
  if (level->levelUITemplate.empty()) r.warnings.push_back("no levelUITemplate: the level has no HUD");

  NeedTag<game::MonstrController>(world, "Monster", "monster", r.warnings);
  NeedTag<game::DestroyingDynamicObjectController>(world, "Glass", "breakable", r.warnings);
  NeedTag<game::CannonBallController>(world, "CannonBall", "bomb", r.warnings);
  // Kill zones that kill nothing. (Joint markers act and go in the level's first frame; what
  // they could not join is in the log.)
  for (game::KillingSpikeController* zone : world.FindObjectsOfType<game::KillingSpikeController>())
    if (std::string problem = zone->Problem(); !problem.empty()) r.errors.push_back(problem);
  // The level counts every box as four monsters, so a box that makes fewer can never be emptied.
  for (game::MonsterBoxController* box : world.FindObjectsOfType<game::MonsterBoxController>()) {
    int matched = box->MatchedPlaceholders();
    if (matched == game::MonsterBoxController::kMonstersInBox) continue;
    std::string e = "monster box \"" + box->gameObject().name() + "\" makes " + std::to_string(matched) +
                    " monsters, but the level counts it as " + std::to_string(game::MonsterBoxController::kMonstersInBox) +
                    ": the level can never be won";
    // The unmatched names are joined to the same error, so one faulty box gives one entry however
    // many placeholders are wrong.
    for (const std::string& name : box->UnmatchedPlaceholders()) e += "; placeholder \"" + name + "\" names no template";
    r.errors.push_back(e);
  }
  for (game::CannonController* c : world.FindObjectsOfType<game::CannonController>())
    if (!c->eliminatorCannon && c->gameObject().tag() != "Cannon")
      r.warnings.push_back("player cannon \"" + c->gameObject().name() + "\" is not tagged \"Cannon\"");
  WarnBodiesWithoutActor(world, r.warnings);

  // Thresholds, in the order the scoring reads them.
  r.thresholds = {{"bombs2Sculls", level->bombs2Sculls}, {"bombs3Sculls", level->bombs3Sculls},
                  {"bombsMedal", level->bombsMedal}};
  // On a cannon level fewer bombs are better, so the medal has the smallest number. Medal 2, three
  // skulls 3 and two skulls 5 pass, as do equal values; medal 4 with three skulls at 3 is
  // reported. Tap levels are left out because their values are steps and need not rise or fall.
  if (!level->eliminatorLevel &&
      !(level->bombsMedal >= 1 && level->bombsMedal <= level->bombs3Sculls && level->bombs3Sculls <= level->bombs2Sculls))
    r.warnings.push_back("thresholds out of order: expected 1 <= bombsMedal <= bombs3Sculls <= bombs2Sculls");
  // A tap level's medal means every bonus collected: its four steps add up to the bombs on offer.
  int onOffer = 0;
  if (level->eliminatorLevel) {
    // At least 1, so the division below can never be by zero. Each bonus is divided on its own and
    // rounded down before it is added: two bonuses of 5 with a koeff of 2 offer 2 + 2 = 4 bombs,
    // not 5.
    const int koeff = std::max(1, level->EliminatorBombsKoeff());
    for (game::BonusController* bonus : world.FindObjectsOfType<game::BonusController>()) onOffer += bonus->bombsToAdd / koeff;
    // Replaces the three-value object set above. ToText relies on bombs1Sculls being present here
    // and absent for other levels.
    r.thresholds = {{"bombs1Sculls", level->bombs1Sculls}, {"bombs2Sculls", level->bombs2Sculls},
                    {"bombs3Sculls", level->bombs3Sculls}, {"bombsMedal", level->bombsMedal}};
    r.counts["bonusBombs"] = onOffer;
    // Steps of 2, 3, 4 and 1 add up to 10. With 9 bombs on offer the medal is out of reach; with
    // 12 it would be given for 10 while 2 are still uncollected.
    const int sum = level->bombs1Sculls + level->bombs2Sculls + level->bombs3Sculls + level->bombsMedal;
    if (onOffer == 0) r.errors.push_back("no bomb bonuses: a tap level is scored by the bombs its monsters collect");
    else if (sum != onOffer)
      r.errors.push_back("the thresholds add up to " + std::to_string(sum) + " bombs but the bonuses offer " +
                         std::to_string(onOffer) + ": the medal (every bonus collected) " +
                         (sum > onOffer ? "can never be earned" : "does not mean every bonus"));
    // Tested apart from the sum, because a negative step can hide in a correct total: 6, -1, 3 and
    // 2 also make 10.
    if (level->bombs1Sculls < 0 || level->bombs2Sculls < 0 || level->bombs3Sculls < 0 || level->bombsMedal < 0)
      r.errors.push_back("the thresholds must not be negative");
  }
  std::string why;
  // A level without a stored solution gets no warning here. Otherwise the first mismatch found is
  // the only one reported. On a cannon level with the medal at 2 and two skulls at 5, a solution
  // of 6 bombs is past the last threshold, one of 3 only misses the medal, and one of 2 passes.
  if (auto solution = LoadSolution(options.content, r.level, &why)) {
    const Outcome& o = solution->outcome;
    if (!o.won) r.warnings.push_back("the stored solution does not win");
    else if (level->eliminatorLevel) {
      if (!o.tapLevel) r.warnings.push_back("the stored solution is not a tap play (\"kind\": \"tap\")");
      else if (o.collected != onOffer)
        r.warnings.push_back("the stored solution collects " + std::to_string(o.collected) + " of the " +
                             std::to_string(onOffer) + " bombs on offer");
    }
    else if (o.bombs > level->bombs2Sculls)
      r.warnings.push_back("the stored solution needs " + std::to_string(o.bombs) + " bombs, more than bombs2Sculls");
    else if (o.bombs != level->bombsMedal)
      r.warnings.push_back("the stored solution needs " + std::to_string(o.bombs) + " bombs but the medal is at " +
                           std::to_string(level->bombsMedal));
  }

  // Taken before any quiet frame runs, because the check for early deaths below compares the live
  // count with it.
  const int monstersAtStart = level->totalMonstersOnTheLevel;
  r.counts["monsters"] = monstersAtStart;
  r.counts["cannons"] = Count<game::CannonController>(world);
  r.counts["glass"] = Count<game::DestroyingDynamicObjectController>(world);
  r.counts["brickWalls"] = Count<game::DestroyingBrickWallController>(world);
  r.counts["wallGroups"] = Count<game::BrickWallPoolController>(world);
  r.counts["tapBricks"] = Count<game::DestroyingBrickController>(world);
  r.counts["fires"] = Count<game::FireController>(world);
  r.counts["placedBombs"] = Count<game::CannonBallController>(world);
  r.counts["sharp"] = Count<game::DamagingObject>(world);
  // Set to zero first so that the key is present even without a tutorial. The sum is of the hands,
  // not of their controllers, as one controller can hold several.
  r.counts["tutorialHands"] = 0;
  for (game::HandsTutorialController* h : world.FindObjectsOfType<game::HandsTutorialController>())
    r.counts["tutorialHands"] += static_cast<int>(h->_hands.size());

  // A few seconds without a shot: nothing may die, and things should settle.
  const long frames = std::lround(seconds * LevelSession::kFps);
  // The level is asked for again before each frame, so the run stops as soon as the level has
  // ended itself.
  for (long i = 0; i < frames && s.level(); ++i) s.Frame();
  // Fetched anew, since the pointer from before the run may belong to a level that is gone.
  level = s.level();
  if (!level) {
    r.errors.push_back("the level ended by itself within " + std::to_string(seconds) + " s");
  } else {
    if (level->_totalMonsters < monstersAtStart)
      r.errors.push_back(std::to_string(monstersAtStart - level->_totalMonsters) + " monster(s) died before any shot");
    // LevelAtRest decides whether there is a warning; the loop below only finds names for it.
    // Kinematic, unsimulated and sleeping bodies and those on PieceLayer are not named. If that
    // leaves no name, the message falls back on the other things that can keep a level busy.
    if (!LevelAtRest(s)) {
      std::string moving;
      for (eng::RigidBody* rb : world.FindObjectsOfType<eng::RigidBody>())
        if (!rb->isKinematic() && rb->simulated() && rb->IsAwake() &&
            rb->gameObject().layer() != eng::LayerMask::NameToLayer("PieceLayer"))
          moving += (moving.empty() ? "" : ", ") + rb->gameObject().name();
      r.warnings.push_back("still moving after " + std::to_string(static_cast<int>(seconds)) + " s: " +
                           (moving.empty() ? "a bomb, a blast or a burning monster" : moving));
    }
  }
  // Unlike the counts above, these four are taken after the quiet run, so they include what the
  // level made in those seconds and leave out what it dropped.
  r.counts["objects"] = static_cast<int>(world.objects().size());
  r.counts["bodies"] = Count<eng::RigidBody>(world);
  r.counts["colliders"] = Count<eng::Collider>(world);
  r.counts["joints"] = Count<eng::Joint>(world);

  const auto& lines = eng::Log::Lines();
  // Read last, so that lines logged during the checks and the quiet run are covered too. A logged
  // error counts as already named only when its whole text equals an entry, so a check that also
  // logs its fault must use the same words in both places.
  for (size_t i = logFrom; i < lines.size(); ++i) {
    if (lines[i].level == eng::LogLevel::Error) {
      // A fault the checks above named already is not listed twice.
      if (std::find(r.errors.begin(), r.errors.end(), lines[i].text) == r.errors.end())
        r.errors.push_back("log: " + lines[i].text);
    }
    else if (lines[i].level == eng::LogLevel::Warn) r.warnings.push_back("log: " + lines[i].text);
  }
  return r;
}

}  // namespace

// Without quality options only the still check is made. With them the level is measured by
// MeasureQuality, which is given the options and the level reference and not the session
// CheckStill used.
CheckReport CheckLevel(const SessionOptions& options, const LevelRef& ref, double seconds, const QualityOptions* quality) {
  bool tutorial = false, tapLevel = false;
  CheckReport r = CheckStill(options, ref, seconds, tutorial, tapLevel);
  // A level that does not load or cannot be won as it stands has nothing to measure; a tap
  // level has no cannon shots to measure with.
  if (!quality || !r.ok() || tapLevel) return r;
  QualityReport q = MeasureQuality(options, ref, *quality);
  // A failed measurement is an error of the level, and its figures are left out of the report.
  if (!q.error.empty()) {
    r.errors.push_back("cannot measure how it plays: " + q.error);
    return r;
  }
  r.difficulty = q.difficulty;
  r.softLocks = q.softLocks;
  // The limit itself is allowed: a share of exactly 0.10 passes, while 11 wins in 100 shots, a
  // share of 0.11, is an error. A tutorial is free of the limit, but its difficulty still appears
  // in the report.
  if (r.difficulty && !tutorial && r.difficulty->share > kMaxDifficulty) {
    char line[160];
    std::snprintf(line, sizeof(line),
                  "too easy: %d of %d single shots (%.1f%%) win within three skulls; at most %.0f%% may",
                  r.difficulty->wins, r.difficulty->shots, 100 * r.difficulty->share, 100 * kMaxDifficulty);
    r.errors.push_back(line);
  }
  // Tutorials are not exempt here. Each trapping shot becomes an error of its own, so a single one
  // is enough to make ok() false.
  if (r.softLocks)
    for (const Shot& s : r.softLocks->trapping) {
      char line[160];
      std::snprintf(line, sizeof(line), "soft-lock: after a first shot at (%.3f, %.3f) no win can be found", s.x, s.y);
      r.errors.push_back(line);
    }
  return r;
}

}  // namespace tools::level
