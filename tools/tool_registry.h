#pragma once
// The commands of tumbo-tools. Each command registers itself from its own file:
//   TC_TOOL_COMMAND("anim", "check", "FILE...  parse and validate animation files") { ... return 0; }
// and receives the arguments after its two words. A command registered with an empty name is the
// group itself ("tumbo-tools demo --out DIR") and receives the arguments after the group.
#include <string>
#include <vector>

namespace tools {

using Args = std::vector<std::string>;
using CommandFn = int (*)(const Args& args);

bool RegisterCommand(const char* group, const char* name, const char* usage, CommandFn fn);
// Runs the command the arguments name; prints usage (exit 2) when none matches.
int Dispatch(const Args& args);
std::string Usage();

}  // namespace tools

#define TC_TOOL_CAT2(a, b) a##b
#define TC_TOOL_CAT(a, b) TC_TOOL_CAT2(a, b)
#define TC_TOOL_COMMAND(Group, Name, Usage)                                                           \
  static int TC_TOOL_CAT(tcTool_, __LINE__)(const ::tools::Args& args);                              \
  [[maybe_unused]] static const bool TC_TOOL_CAT(tcToolReg_, __LINE__) =                             \
      ::tools::RegisterCommand(Group, Name, Usage, &TC_TOOL_CAT(tcTool_, __LINE__));                  \
  static int TC_TOOL_CAT(tcTool_, __LINE__)([[maybe_unused]] const ::tools::Args& args)
