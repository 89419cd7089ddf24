// tumbo-tools demo --out DIR: the attract demo (scripts/play runs it when there is no display).
#include <cstdio>

#include "app/command_line.h"
#include "tools/level/attract_demo.h"
#include "tools/tool_registry.h"

// Exits with 0 when no level reported a problem or help was asked for, 1 when at least one did,
// and 2 for bad arguments.
TC_TOOL_COMMAND("demo", "", "--out DIR [--content DIR] [LEVEL...]  play the stored solutions of 1-1 ... 1-10 headless, a screenshot of each win") {
  tools::level::DemoOptions o;
  o.content = app::DefaultContentDir("tumbo-tools");
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // An option in last place has no value to take; it falls through to the error branch, hence
    // "incomplete" there.
    if ((a == "--out" || a == "--content") && i + 1 < args.size()) {
      (a == "--out" ? o.out : o.content) = args[++i];
    } else if (a == "--help" || a == "-h") {
      std::puts("Usage: tumbo-tools demo --out DIR [--content DIR] [LEVEL...]\n"
                "Plays the stored solutions of levels 1-1 ... 1-10 (or the levels named) one after another,\n"
                "headless, printing each level's result and saving a screenshot of each win panel in DIR.");
      return 0;
    } else if (!a.empty() && a[0] != '-') {
      o.levels.push_back(a);
    } else {
      std::fprintf(stderr, "demo: unknown or incomplete argument \"%s\"\n", a.c_str());
      return 2;
    }
  }
  if (o.out.empty()) {
    std::fputs("demo: --out DIR is needed (where the screenshots go)\n", stderr);
    return 2;
  }
  // Filled in after parsing, so levels named on the command line replace the standard ten.
  if (o.levels.empty()) o.levels = tools::level::DemoLevels();
  o.say = [](const std::string& line) {
    std::printf("demo %s\n", line.c_str());
    // Shows each line as its level ends, even when the output is a buffered pipe.
    std::fflush(stdout);
  };
  int failed = 0;
  // A win whose screenshot could not be saved has no problem text and so is not counted.
  for (const auto& d : tools::level::PlayAttractDemo(o)) failed += !d.problem.empty();
  std::printf("demo: %zu levels played, %d not shown winning\n", o.levels.size(), failed);
  return failed ? 1 : 0;
}
