#include <cstdio>

#include "engine/base/log.h"
#include "tools/assets/copy_data.h"
#include "tools/tool_registry.h"

namespace {
struct BuildArgs {
  std::filesystem::path source = "content";
  std::filesystem::path out;
};

bool ParseBuildArgs(const tools::Args& args, BuildArgs& b) {
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--source" && i + 1 < args.size()) b.source = args[++i];
    else if (args[i] == "--out" && i + 1 < args.size()) b.out = args[++i];
    else return false;
  }
  return !b.out.empty();
}
}  // namespace

TC_TOOL_COMMAND("assets", "build", "--source DIR --out DIR  build the game's content from its sources") {
  BuildArgs b;
  if (!ParseBuildArgs(args, b)) {
    std::fputs("usage: tumbo-tools assets build --source DIR --out DIR\n", stderr);
    return 2;
  }
  int copied = tools::CopyDataFiles(b.source, b.out);
  eng::Log::Info("assets: ", copied, " data files copied");
  return 0;
}
