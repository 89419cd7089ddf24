// tumbo-tools level check | autoplay | replay: a level headless, for its designer and for CI.
#include <cstdio>
#include <filesystem>
#include <iostream>

#include "app/command_line.h"
#include "engine/render/render_system.h"
#include "engine/scene/engine.h"
#include "tools/level/level_check.h"
#include "tools/level/level_search.h"
#include "tools/level/level_solution.h"
#include "tools/tool_registry.h"

namespace tools::level {

namespace {

namespace fs = std::filesystem;

// Parse fills one of these for each of the three commands. Apart from --save and --challenge it
// takes the same flags for all of them, so a command can be handed a value it makes no use of,
// such as --pictures for check.
struct Common {
  LevelRef level;
  SessionOptions session;
  bool json = false;
  bool save = false;
  bool verbose = false;
  // Parse refuses anything below 1, so 0 here means that --jobs was not given.
  int jobs = 0;
  fs::path solutionsDir;  // where --save writes
  fs::path solutionFile;  // replay: a file instead of the stored one
  bool quick = false;
  bool challenge = false;  // autoplay: search for a win that meets the hidden challenge
  fs::path pictures;  // replay: a screenshot every half second of play goes here
};

// Exit status 2 is kept for a command line that cannot be run as given; 1 means that the level,
// the search or the replay failed. CI can tell the two apart.
int Usage(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  return 2;
}

// SCENE is a scene name of the content, or a scene file (a path ending in .json).
std::optional<Common> Parse(const Args& args, bool allowSave, std::string* error) {
  Common c;
  c.session.content = app::DefaultContentDir("tumbo-tools");
  std::string scene;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the argument after the flag and moves i past it, so the loop does not read it again as
    // a scene. When the flag is the last argument this returns false, the whole chain falls
    // through to the final else, and the flag is reported as incomplete.
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--content" && value(v)) c.session.content = v;
    else if (a == "--seed" && value(v)) {
      try {
        size_t used = 0;
        // stoull stops at the first character that is no digit, so "12x" would pass as 12. There
        // `used` is 2 and the length is 3, and the throw below joins stoull's own errors in one
        // catch.
        c.session.seed = std::stoull(v, &used);
        if (used != v.size()) throw std::invalid_argument(v);
      } catch (const std::exception&) {
        *error = "--seed needs a whole number, not \"" + v + "\"";
        return std::nullopt;
      }
    } else if (a == "--jobs" && value(v)) {
      // atoi gives 0 for text without a leading number, so the range check also catches words.
      c.jobs = std::atoi(v.c_str());
      if (c.jobs < 1) {
        *error = "--jobs needs a number of processes";
        return std::nullopt;
      }
    } else if (a == "--solutions" && value(v)) c.solutionsDir = v;
    else if (a == "--solution" && value(v)) c.solutionFile = v;
    else if (a == "--pictures" && value(v)) c.pictures = v;
    else if (a == "--json") c.json = true;
    else if (a == "--verbose") c.verbose = true;
    else if (a == "--quick") c.quick = true;
    else if (a == "--challenge" && allowSave) c.challenge = true;
    else if (a == "--save" && allowSave) c.save = true;
    else if (!a.empty() && a[0] != '-' && scene.empty()) scene = a;
    else {
      *error = "unknown or incomplete argument \"" + a + "\"";
      return std::nullopt;
    }
  }
  if (scene.empty()) {
    *error = "which level? give a scene name (1-3) or a scene file";
    return std::nullopt;
  }
  // The length must exceed 5 so that something stands before the extension: ".json" alone is not
  // taken as a file.
  if (scene.size() > 5 && scene.substr(scene.size() - 5) == ".json") c.level = LevelRef::File(scene);
  else if (IsPlainSceneName(scene)) c.level = LevelRef::Named(scene);
  else {
    *error = "\"" + scene + "\" is neither a scene name nor a scene file";
    return std::nullopt;
  }
  if (c.verbose) c.session.stderrLevel = eng::LogLevel::Warn;
  return c;
}

// One JSON object on one line is all that autoplay and replay put on stdout; progress and errors
// go to stderr, so the output can be piped.
void PrintLine(const Outcome& o) { std::cout << o.ToJson().dump() << std::endl; }

}  // namespace

TC_TOOL_COMMAND("level", "check",
                "SCENE [--content DIR] [--json] [--jobs N] [--quick]  load a level headless and report its faults, counts, difficulty and soft-locks (--quick: fewer soft-lock tries, a coarser search after each)") {
  std::string error;
  auto c = Parse(args, false, &error);
  if (!c) return Usage(("level check: " + error).c_str());
  QualityOptions quality;
  if (c->quick) {
    quality = QualityOptions::Quick();
    // Quick() turns the difficulty measurement off. It is turned on again here, and its grid stays
    // at 23 angles by 14 speeds, so the figure compares with that of a full check.
    quality.difficulty = true;
  }
  // Set after the quick branch, which replaces the whole options object and would drop the job
  // count.
  quality.jobs = c->jobs;
  CheckReport r = CheckLevel(c->session, c->level, 4, &quality);
  if (c->json) std::cout << r.ToJson().dump() << std::endl;
  else std::cout << r.ToText();
  return r.ok() ? 0 : 1;
}

TC_TOOL_COMMAND("level", "autoplay",
                "SCENE [--save] [--solutions DIR] [--jobs N] [--quick] [--challenge] [--content DIR] [--seed N]  search shots until the level is won (--challenge: won meeting its hidden challenge; not saved)") {
  std::string error;
  auto c = Parse(args, true, &error);
  if (!c) return Usage(("level autoplay: " + error).c_str());
  SearchOptions o;
  o.jobs = c->jobs;
  o.challenge = c->challenge;
  // Which play leads to a challenge win shows late (who died first, what still stands): carry more on.
  if (c->challenge) o.beam = 8;
  // Refused before the search starts, so that no long run ends in a win that cannot be stored.
  if (c->challenge && c->save) return Usage("level autoplay: a challenge win is not the level's solution; --save goes without --challenge");
  if (c->quick) {
    o.angleSteps = 12;
    o.speedSteps = 8;
    o.refineRounds = 1;
  }
  o.progress = [](const std::string& line) { std::fprintf(stderr, "autoplay %s\n", line.c_str()); };
  SearchResult r = Autoplay(c->session, c->level, o, RunLimits{});
  if (!r.error.empty()) {
    std::fprintf(stderr, "level autoplay: %s\n", r.error.c_str());
    return 1;
  }
  // Printed even when the level was not won, so the caller sees the best try; the exit status
  // tells the two cases apart.
  PrintLine(r.best);
  std::fprintf(stderr, "autoplay %s: %d tries\n", c->level.Name().c_str(), r.tries);
  if (!r.best.won) return 1;
  if (c->save) {
    // The name becomes part of a path below, so only a plain scene name will do. The win itself
    // has been printed by now.
    if (!IsPlainSceneName(c->level.Name())) return Usage("level autoplay: cannot name a solution file after this scene");
    // The seed goes into the file with the shots because replay runs the level under the stored
    // seed.
    Solution s{c->level.Name(), c->session.seed, r.best};
    std::vector<fs::path> targets;
    fs::path dir = c->solutionsDir;
    if (dir.empty()) {
      // Looked up relative to the current folder, hence the hint to run from the repository.
      if (!fs::is_directory("content")) {
        std::fprintf(stderr, "level autoplay: no content/ folder here: run it from the repository, or pass --solutions DIR\n");
        return 1;
      }
      dir = "content/solutions";
    }
    targets.push_back(dir / (s.scene + ".json"));
    // The built content too, so that a replay right after finds it.
    if (fs::is_directory(c->session.content)) targets.push_back(c->session.content / "solutions" / (s.scene + ".json"));
    // The files are written in order and the first failure ends the command, so an earlier target
    // may already be in place when it returns 1.
    for (const fs::path& t : targets) {
      if (!WriteSolutionFile(t, s, &error)) {
        std::fprintf(stderr, "level autoplay: %s\n", error.c_str());
        return 1;
      }
      std::fprintf(stderr, "autoplay: wrote %s\n", t.string().c_str());
    }
  }
  return 0;
}

TC_TOOL_COMMAND("level", "replay", "SCENE [--solution FILE] [--pictures DIR] [--content DIR]  replay the stored solution exactly") {
  std::string error;
  auto c = Parse(args, false, &error);
  if (!c) return Usage(("level replay: " + error).c_str());
  auto solution = c->solutionFile.empty() ? LoadSolution(c->session.content, c->level.Name(), &error)
                                          : ReadSolutionFile(c->solutionFile, &error);
  if (!solution) {
    std::fprintf(stderr, "level replay: %s\n", error.c_str());
    return 1;
  }
  SessionOptions session = c->session;
  // The stored seed wins over any --seed: the shots only fit the run they were found in.
  session.seed = solution->seed;
  RunLimits limits;
  if (!c->pictures.empty()) {
    // What the designer would have seen: the play in pictures, twice a second.
    limits.afterWinSeconds = 2;
    // The lambda holds c by reference, which is fine because RunLevel is done with it before this
    // function returns. The bombs, seconds and collected count compared below are taken at the
    // win, so the two extra seconds do not alter them.
    limits.afterFrame = [&c](LevelSession& s) {
      if (s.levelFrame() % (LevelSession::kFps / 2) != 0) return;
      if (auto* renderer = s.engine().GetSystem<eng::RenderSystem>()) {
        char name[64];
        // The time is padded to five characters, so 3.5 s of scene 1 becomes "1-003.5.png" and the
        // files sort in order of play.
        std::snprintf(name, sizeof(name), "%s-%05.1f.png", c->level.Name().c_str(), s.levelTime());
        renderer->Screenshot(c->pictures / name);
      }
    };
  }
  Outcome o = RunLevel(session, c->level, solution->outcome.shots, limits);
  if (!o.error.empty()) {
    std::fprintf(stderr, "level replay: %s\n", o.error.c_str());
    return 1;
  }
  PrintLine(o);
  if (c->verbose) {
    for (const Shot& b : o.blasts) std::fprintf(stderr, "  blast at %.2f s at (%.2f, %.2f)\n", b.t, b.x, b.y);
    std::fprintf(stderr, "  %d of %d monsters killed, ended at %.2f s\n", o.killed, o.monsters,
                 static_cast<double>(o.endFrame) / LevelSession::kFps);
  }
  if (!o.won) {
    std::fprintf(stderr, "level replay: %s was not won\n", c->level.Name().c_str());
    return 1;
  }
  if (o.tapLevel && o.collected != solution->outcome.collected) {
    std::fprintf(stderr, "level replay: %s collected %d bombs, the stored solution %d\n", c->level.Name().c_str(),
                 o.collected, solution->outcome.collected);
    return 1;
  }
  // Winning is not enough: a different bomb count or time means that the simulation no longer runs
  // as it did when the solution was stored.
  if (o.bombs != solution->outcome.bombs || o.seconds != solution->outcome.seconds) {
    std::fprintf(stderr, "level replay: %s played differently from the stored solution (%d bombs, %d s stored)\n",
                 c->level.Name().c_str(), solution->outcome.bombs, solution->outcome.seconds);
    return 1;
  }
  return 0;
}

}  // namespace tools::level
