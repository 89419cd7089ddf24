/*
 * Collects commands in one list and runs the one the arguments name. Registration happens during
 * static initialisation, through the macro in the header, so the list is filled before main calls
 * Dispatch. Dispatch and Usage both read that list.
 */
#include "tools/tool_registry.h"

#include <algorithm>
#include <cstdio>
#include <tuple>

namespace tools {

namespace {
struct Command {
  std::string group, name, usage;
  CommandFn fn;
};
// Being local to the function, the list is built on first use, so registering works whatever order
// the files' static initialisers run in.
std::vector<Command>& Commands() {
  static std::vector<Command> commands;
  return commands;
}
}  // namespace

bool RegisterCommand(const char* group, const char* name, const char* usage, CommandFn fn) {
  Commands().push_back({group, name, usage, fn});
  return true;
}

std::string Usage() {
  // Sorts a copy, leaving the registered order alone.
  auto cmds = Commands();
  std::sort(cmds.begin(), cmds.end(), [](const Command& a, const Command& b) {
    return std::tie(a.group, a.name) < std::tie(b.group, b.name);
  });
  std::string out = "Usage: tumbo-tools GROUP COMMAND [ARGS]\n\n";
  for (auto& c : cmds) out += "  " + c.group + (c.name.empty() ? "" : " " + c.name) + " " + c.usage + "\n";
  return out;
}

int Dispatch(const Args& args) {
  if (args.size() >= 2) {
    // Two-word matches go first, so a group's nameless command can't swallow them.
    for (auto& c : Commands())
      if (c.group == args[0] && c.name == args[1]) return c.fn(Args(args.begin() + 2, args.end()));
  }
  // A group registered without a command name takes every argument after the group itself.
  if (!args.empty()) {
    for (auto& c : Commands())
      if (c.group == args[0] && c.name.empty()) return c.fn(Args(args.begin() + 1, args.end()));
  }
  if (!args.empty() && (args[0] == "--help" || args[0] == "-h" || args[0] == "help")) {
    std::fputs(Usage().c_str(), stdout);
    return 0;
  }
  std::fputs(Usage().c_str(), stderr);
  return 2;
}

}  // namespace tools
