// tumbo-tools cloud merge: the cloud merge of the game run on a store that holds the local
// dictionary's entries, printing the merged synchronised keys and the text sent back.
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>

#include "engine/base/log.h"
#include "engine/base/utf8.h"
#include "tools/cloud/cloud_merge_tool.h"
#include "tools/tool_registry.h"

TC_TOOL_COMMAND("cloud", "merge",
                "--local TEXT --cloud TEXT [--keep-local-settings]  merge a cloud text into a local one; prints "
                "{\"store\": {...}, \"sent\": \"...\"}") {
  eng::Log::SetStderrLevel(eng::LogLevel::Warn);
  std::optional<std::string> local, cloud;
  bool keep = false, bad = false;
  for (size_t i = 0; i < args.size() && !bad; ++i) {
    if (args[i] == "--local" && i + 1 < args.size()) local = args[++i];
    else if (args[i] == "--cloud" && i + 1 < args.size()) cloud = args[++i];
    else if (args[i] == "--keep-local-settings") keep = true;
    else bad = true;
  }
  if (bad || !local || !cloud) {
    std::fputs("usage: tumbo-tools cloud merge --local TEXT --cloud TEXT [--keep-local-settings]\n", stderr);
    return 2;
  }
  std::cout << eng::DumpJson(tools::MergeCloudTexts(*local, *cloud, keep)) << "\n";
  return 0;
}
