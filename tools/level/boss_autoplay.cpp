/*
 * Plays a started boss level frame by frame until the win, the time limit or the end of the level.
 * Before each frame PlayBossFight looks at the boss and the cannon; when a body is on show and
 * nothing is under way, LobTarget turns its position into a release point and the shot is queued
 * on the session. Frame then runs the game on, so the queued drag plays out over later turns of
 * the loop. Each shot also goes into the outcome with its moment.
 */
#include "tools/level/boss_autoplay.h"

#include <cmath>

#include "engine/scene/engine.h"
#include "game/boss/boss_level_controller.h"
#include "game/level/cannon_ball_controller.h"
#include "game/level/cannon_controller.h"
#include "game/level/level_controller.h"

namespace tools::level {

namespace {

constexpr double kGravity = 9.81;
// The bomb leaves on the recoil's third frame, a little after the release.
constexpr double kReleaseLag = 0.07;
constexpr double kFlightSeconds = 1.0;

game::BossLevelController* Boss() {
  return dynamic_cast<game::BossLevelController*>(game::BossLevelControllerBase::bossLevelController.Get());
}

bool BombInFlight(LevelSession& s) {
  // A bomb that is already dying does not hold back the next shot.
  for (game::CannonBallController* bomb : s.engine().world().FindObjectsOfType<game::CannonBallController>())
    if (!bomb->_isDying) return true;
  return false;
}

}  // namespace

// With pivot (0, 0), barrel 1, k 2, goal (10, 0) and one second, the first round has the muzzle at
// (1, 0), the speed (9, 4.905) and the target (5.5, 2.45). That turns the muzzle to about (0.91,
// 0.41), and the next round gives (5.46, 2.66).
eng::Vec2 LobTarget(eng::Vec2 pivot, double barrel, double k, eng::Vec2 goal, double flightSeconds) {
  // The muzzle turns with the barrel toward the release point: a few rounds settle both.
  eng::Vec2 muzzle = pivot + eng::Vec2{static_cast<float>(barrel), 0};
  eng::Vec2 target = goal;
  for (int round = 0; round < 6; ++round) {
    const double t = flightSeconds;
    const double vx = (goal.x - muzzle.x) / t;
    const double vy = (goal.y - muzzle.y + kGravity * t * t / 2) / t;
    target = {static_cast<float>(muzzle.x + vx / k), static_cast<float>(muzzle.y + vy / k)};
    eng::Vec2 dir = target - pivot;
    float len = dir.Length();
    // A release point on the pivot has no direction, so the muzzle then stays where it was.
    if (len > 1e-4f) muzzle = pivot + dir * static_cast<float>(barrel / len);
  }
  return {static_cast<float>(Shot::Round(target.x)), static_cast<float>(Shot::Round(target.y))};
}

Outcome PlayBossFight(LevelSession& s, const RunLimits& limits) {
  Outcome out;
  game::LevelController* level = s.level();
  if (!level) {
    out.error = "no level is running";
    return out;
  }
  const long maxFrame = std::lround(limits.maxLevelSeconds * LevelSession::kFps);
  eng::Handle<game::BossController> firedAt;  // the appearance already shot at
  int appearances = 0;
  bool wasShown = false;
  for (;;) {
    level = s.level();
    if (!level) break;
    const long now = s.levelFrame();
    // Tested before the time limit, so a win seen on the last frame still counts.
    if (level->IsLevelPassed()) {
      out.won = true;
      out.bombs = level->_shotedBombs;
      out.seconds = level->_secondsPassedFromTheBegginningTheLevel;
      out.winTime = static_cast<double>(now) / LevelSession::kFps;
      break;
    }
    if (now >= maxFrame) break;

    game::BossLevelController* boss = Boss();
    game::BossController* body = boss ? boss->currentBoss() : nullptr;
    const bool shown = body && body->gameObject().activeInHierarchy() &&
                       (boss->state() == game::BossStates::IDLE || boss->state() == game::BossStates::RECOVERING);
    // Coming back into view clears firedAt, so the same body can be shot at once more.
    if (shown && !wasShown) {
      ++appearances;
      firedAt.Reset();
    }
    wasShown = shown;
    game::CannonController* cannon = s.cannon();
    const bool ready = cannon && cannon->canControl && !cannon->IsPauseBeforeShoot() && !cannon->IsLevelPassed();
    // A queued release counts as a shot under way even before its bomb exists; without
    // inputPending a second one could be queued during the drag.
    if (shown && ready && !s.inputPending() && !BombInFlight(s) && firedAt.Get() != body) {
      eng::Vec3 pivot = cannon->_dulo ? cannon->_dulo->transform().position() : cannon->transform().position();
      const double barrel = (cannon->MuzzlePosition() - pivot).Length();
      const double k = cannon->power * game::CannonController::kPowerFactor;
      eng::Vec2 target = LobTarget(pivot.xy(), barrel, k, body->transform().position().xy(), kFlightSeconds - kReleaseLag);
      const long release = s.nextFrame() + LevelSession::kDragFrames;
      s.QueueRelease(release, target);
      out.shots.push_back({static_cast<double>(release) / LevelSession::kFps, Shot::Round(target.x), Shot::Round(target.y)});
      firedAt = eng::Handle<game::BossController>(body);
    }
    s.Frame();
    if (limits.afterFrame) limits.afterFrame(s);
  }
  level = s.level();
  out.endFrame = s.levelFrame();
  if (level) {
    out.bombs2Sculls = level->bombs2Sculls;
    out.bombs3Sculls = level->bombs3Sculls;
    out.bombsMedal = level->bombsMedal;
    if (!out.won) out.bombs = level->_shotedBombs;
  }
  // A win with 5 bombs at 40 s scores 994960; a fight not won after 3 appearances scores 300.
  out.score = out.won ? 1e6 - 1000.0 * out.bombs - out.winTime : 100.0 * appearances;
  return out;
}

}  // namespace tools::level
