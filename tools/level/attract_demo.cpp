/*
 * Replays stored solutions and photographs the wins. PlayAttractDemo takes the levels in order;
 * for each, PlayOne loads the solution, boots a session of its own, plays the shots and steps
 * frames until the win panel shows. The first thing to go wrong ends that level with a problem
 * text, which Describe prints in place of the result, and the next level still runs.
 */
#include "tools/level/attract_demo.h"

#include "engine/render/render_system.h"
#include "engine/scene/engine.h"
#include "game/level/level_controller.h"
#include "tools/level/level_solution.h"

namespace tools::level {

std::vector<std::string> DemoLevels() {
  std::vector<std::string> out;
  for (int i = 1; i <= 10; ++i) out.push_back("1-" + std::to_string(i));
  return out;
}

namespace {

std::string Describe(const DemoLevel& d) {
  std::string line = d.scene + ": ";
  if (!d.problem.empty()) return line + d.problem;
  const Outcome& o = d.outcome;
  line += "won with " + std::to_string(o.bombs) + (o.bombs == 1 ? " bomb" : " bombs") + " in " +
          std::to_string(o.seconds) + " s";
  // Tested from the strictest limit down, so the first match is the best award. With limits 1, 2
  // and 3, two bombs miss the medal but earn three skulls.
  if (o.bombs <= o.bombsMedal) line += ", three skulls and the medal";
  else if (o.bombs <= o.bombs3Sculls) line += ", three skulls";
  else if (o.bombs <= o.bombs2Sculls) line += ", two skulls";
  else line += ", one skull";
  if (!d.screenshot.empty()) line += " (" + d.screenshot.string() + ")";
  return line + "  " + o.ToJson().dump();
}

DemoLevel PlayOne(const DemoOptions& o, const std::string& scene) {
  DemoLevel d;
  d.scene = scene;
  std::string error;
  auto solution = LoadSolution(o.content, scene, &error);
  if (!solution) {
    d.problem = "no stored solution (" + error + ")";
    return d;
  }
  SessionOptions so;
  so.content = o.content;
  // The shots are replayed under the seed stored along with them.
  so.seed = solution->seed;
  LevelSession s(so);
  if (!s.Boot(&error) || !s.StartLevel(LevelRef::Named(scene), &error)) {
    d.problem = error;
    return d;
  }
  d.outcome = PlayShots(s, solution->outcome.shots, RunLimits{});
  if (!d.outcome.error.empty()) {
    d.problem = d.outcome.error;
    return d;
  }
  if (!d.outcome.won) {
    d.problem = "not won " + d.outcome.ToJson().dump();
    return d;
  }
  // The sunrise, then the win panel revealing its skulls.
  for (int i = 0; i < 20 * LevelSession::kFps; ++i) {
    // Asked for anew before each frame, since the level may be gone after a step. The wait is
    // capped at 20 seconds' worth of frames.
    game::LevelController* level = s.level();
    if (!level || level->_winPanel) break;
    s.Frame();
  }
  if (!s.level() || !s.level()->_winPanel) {
    d.problem = "won, but no win panel came";
    return d;
  }
  for (int i = 0; i < static_cast<int>(o.panelSeconds * LevelSession::kFps); ++i) s.Frame();
  auto* renderer = s.engine().GetSystem<eng::RenderSystem>();
  std::filesystem::path file = o.out / (scene + ".png");
  // Without a renderer or a saved file the path stays empty, and the level still counts as won.
  if (renderer && renderer->Screenshot(file)) d.screenshot = file;
  return d;
}

}  // namespace

std::vector<DemoLevel> PlayAttractDemo(const DemoOptions& o) {
  std::vector<DemoLevel> out;
  std::error_code ec;
  // The error code overload does not throw, so the levels are played even if the folder cannot be
  // made.
  std::filesystem::create_directories(o.out, ec);
  for (const std::string& scene : o.levels) {
    out.push_back(PlayOne(o, scene));
    if (o.say) o.say(Describe(out.back()));
  }
  return out;
}

}  // namespace tools::level
