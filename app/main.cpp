/*
 * Turns the process arguments into options and runs the game with them; a refused command line
 * exits with 2, a help request with 0.
 */
#include <cstdio>

#include "app/command_line.h"
#include "app/game_app.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  app::ParseResult parsed = app::ParseCommandLine(args);
  if (!parsed.options) {
    std::fprintf(stderr, "tumbo-critters: %s\n", parsed.error.c_str());
    return 2;
  }
  if (parsed.options->help) {
    std::fputs(app::HelpText().c_str(), stdout);
    return 0;
  }
  return app::RunGame(*parsed.options, argv[0]);
}
