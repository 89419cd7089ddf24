/*
 * Turns the words after the program name into an Options value, or into an error text at the first
 * word it cannot accept. ParseCommandLine walks the words once, left to right, and hands numbers
 * and times to small parsers that take a text whole or refuse it. A repeated single-valued option
 * keeps its last value, while --screenshot-at and --report-at add up. The folder defaults are not
 * filled in by parsing: RunGame asks for them when those options are still empty.
 */
#include "app/command_line.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <unistd.h>

namespace app {

namespace {

bool ParseDouble(const std::string& s, double& out) {
  // Locale-independent, and the whole text must be a number: "nan" and "inf" are not (a run
  // told to last "nan" seconds would never end).
  const char* b = s.data();
  const char* e = b + s.size();
  auto r = std::from_chars(b, e, out);
  return r.ec == std::errc() && r.ptr == e && std::isfinite(out);
}

template <class I>
bool ParseInt(const std::string& s, I& out) {
  const char* b = s.data();
  const char* e = b + s.size();
  auto r = std::from_chars(b, e, out);
  return r.ec == std::errc() && r.ptr == e;
}

bool ParseTimed(const std::string& s, TimedFile& out) {
  size_t colon = s.find(':');
  // Only the first colon splits, so the file name may hold more of them: "2.5:a:b.png" is 2.5 s
  // and "a:b.png". Both sides must have text.
  if (colon == std::string::npos || colon == 0 || colon + 1 >= s.size()) return false;
  double t;
  if (!ParseDouble(s.substr(0, colon), t) || t < 0) return false;
  out = {t, s.substr(colon + 1)};
  return true;
}

}  // namespace

ParseResult ParseCommandLine(const std::vector<std::string>& args) {
  Options o;
  auto fail = [](std::string msg) { return ParseResult{std::nullopt, std::move(msg)}; };
  for (size_t i = 0; i < args.size(); ++i) {
    // Still names the option after value() has moved i on, which the messages below rely on.
    const std::string& a = args[i];
    auto value = [&](std::string& out) -> bool {
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h") {
      // Parsing goes on, so a bad word later on the line is reported instead of the help.
      o.help = true;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--low-device") {
      o.lowDevice = true;
    } else if (a == "--fullscreen") {
      o.fullscreen = true;
    } else if (a == "--data-dir" || a == "--content" || a == "--scene" || a == "--scene-file" || a == "--input" ||
               a == "--report" || a == "--profile" || a == "--lang" || a == "--audio" || a == "--frames" ||
               a == "--seconds" || a == "--seed" || a == "--window" || a == "--screenshot-at" || a == "--report-at") {
      // An empty value is refused because empty strings and paths in Options mean "not given".
      if (!value(v) || v.empty()) return fail(a + " needs a value");
      if (a == "--data-dir") o.dataDir = v;
      else if (a == "--content") o.contentDir = v;
      else if (a == "--scene") o.scene = v;
      else if (a == "--scene-file") o.sceneFile = v;
      else if (a == "--input") o.inputFile = v;
      else if (a == "--report") o.report = v;
      else if (a == "--lang") o.lang = v;
      else if (a == "--profile") {
        if (v != "desktop" && v != "mobile") return fail("--profile must be desktop or mobile, not \"" + v + "\"");
        o.profile = v;
      } else if (a == "--audio") {
        if (v != "auto" && v != "null" && v != "openal") return fail("--audio must be auto, null or openal, not \"" + v + "\"");
        o.audio = v;
      } else if (a == "--frames") {
        long n;
        if (!ParseInt(v, n) || n < 0) return fail("--frames needs a whole number of frames, not \"" + v + "\"");
        o.frames = n;
      } else if (a == "--seconds") {
        double s;
        if (!ParseDouble(v, s) || s < 0) return fail("--seconds needs a number of seconds, not \"" + v + "\"");
        o.seconds = s;
      } else if (a == "--seed") {
        uint64_t s;
        if (!ParseInt(v, s)) return fail("--seed needs a whole number, not \"" + v + "\"");
        o.seed = s;
      } else if (a == "--window") {
        size_t x = v.find('x');
        int w = 0, h = 0;
        // The missing "x" is tested first, since npos + 1 wraps to 0 and the second substr would
        // then take the whole text. "1280x720" splits at 4 into 1280 and 720; "800x600x2" fails
        // because "600x2" is not a whole number.
        if (x == std::string::npos || !ParseInt(v.substr(0, x), w) || !ParseInt(v.substr(x + 1), h) || w < 160 ||
            h < 120 || w > 16384 || h > 16384)
          return fail("--window needs WIDTHxHEIGHT (at least 160x120), not \"" + v + "\"");
        o.windowWidth = w;
        o.windowHeight = h;
      } else {
        TimedFile tf;
        if (!ParseTimed(v, tf)) return fail(a + " needs SECONDS:FILE, not \"" + v + "\"");
        (a == "--screenshot-at" ? o.screenshots : o.reportsAt).push_back(tf);
      }
    } else {
      return fail("unknown argument \"" + a + "\" (see --help)");
    }
  }
  // Checked after the loop, so the order of the two options does not matter.
  if (!o.scene.empty() && !o.sceneFile.empty()) return fail("--scene and --scene-file cannot be used together");
  return {o, {}};
}

// The 15 s and 30 s for headless runs are HeadlessEnd's constants in game_app.cpp, and the window,
// seed and profile defaults are those of Options: a change there needs one here.
std::string HelpText() {
  return R"(Usage: tumbo-critters [options]

  --data-dir DIR          where progress, logs and the cloud folder live
                          (default: $XDG_DATA_HOME/tumbo-critters)
  --content DIR           the built content (default: ../share/tumbo-critters beside the binary)
  --scene NAME            start from this scene (the game still boots through its first scene)
  --scene-file PATH       run a scene file from outside the content folder
  --input FILE            scripted input: a JSON list of timed key, mouse, touch, tap, drag and click events
                          (times in seconds of play: real time, a stalled frame counting at most 0.1 s)
  --frames N              stop after N frames
  --seconds S             stop after S seconds of play
  --screenshot-at T:FILE  save a PNG screenshot at T seconds of game time (repeatable)
  --report FILE           write a JSON report of the run's end state
  --report-at T:FILE      write the same report at T seconds of game time (repeatable)
  --profile desktop|mobile  input and platform paths (default desktop)
  --seed N                seed of all randomness (default 1)
  --headless              no window: offscreen drawing, fixed 1/60 s frames, no sound device;
                          without --frames or --seconds it ends after its last timed screenshot or
                          report and 15 s after its input script has played out (30 s with neither)
  --audio auto|null|openal  sound output (default: openal in a window, null headless)
  --low-device            play as a low-end device (small sprites, fewer pieces)
  --lang NAME             interface language (English, Russian, German, French, Spanish)
  --window WxH            window size in pixels (default 1280x720)
  --fullscreen            start in full screen (F11 toggles)
  --help                  this text
)";
}

std::filesystem::path DefaultDataDir() {
  // A variable that is set but empty counts as unset, or the result would be a relative path.
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::filesystem::path(x) / "tumbo-critters";
  if (const char* h = std::getenv("HOME"); h && *h) return std::filesystem::path(h) / ".local/share/tumbo-critters";
  return std::filesystem::current_path() / "tumbo-critters-data";
}

std::filesystem::path DefaultContentDir(const std::filesystem::path& argv0) {
  std::error_code ec;
  // The link names the running binary itself, where argv0 may be a bare name found through PATH.
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) exe = std::filesystem::absolute(argv0, ec);
  // Up from the file to its folder, then to that folder's parent: /opt/game/bin/x gives
  // /opt/game/share/tumbo-critters.
  return exe.parent_path().parent_path() / "share" / "tumbo-critters";
}

}  // namespace app
