/*
 * Two commands of the assets tool: one runs the content build and prints its messages and totals,
 * the other draws a contact sheet of the built clips. Both take their two paths through ParsePaths
 * and exit with 2 for bad usage, 1 for a failure and 0 for success.
 */
#include <cstdio>

#include "tools/assets/contact_sheet.h"
#include "tools/assets/content_build.h"
#include "tools/tool_registry.h"

namespace {

// Accepts the two flags in either order and refuses anything else, including a flag with no value
// after it. A path set by the caller beforehand serves as its default, and a repeated flag keeps
// the last value.
bool ParsePaths(const tools::Args& args, const char* a, std::filesystem::path& pa, const char* b,
                std::filesystem::path& pb) {
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == a && i + 1 < args.size()) pa = args[++i];
    else if (args[i] == b && i + 1 < args.size()) pb = args[++i];
    else return false;
  }
  return !pa.empty() && !pb.empty();
}

}  // namespace

TC_TOOL_COMMAND("assets", "build", "--source DIR --out DIR  build the game's content from its sources") {
  tools::BuildOptions options;
  // Set before parsing, so --source may be left out.
  options.source = "content";
  if (!ParsePaths(args, "--source", options.source, "--out", options.out)) {
    std::fputs("usage: tumbo-tools assets build --source DIR --out DIR\n", stderr);
    return 2;
  }
  tools::BuildSummary s = tools::BuildContent(options);
  for (const auto& w : s.warnings) std::fprintf(stderr, "warning: %s\n", w.c_str());
  for (const auto& e : s.errors) std::fprintf(stderr, "error: %s\n", e.c_str());
  std::printf("content: %d built, %d up to date, %d data files copied, %zu removed%s\n", s.rebuilt, s.upToDate, s.copied,
              s.removed.size(), s.ok() ? "" : ", with errors");
  return s.ok() ? 0 : 1;
}

TC_TOOL_COMMAND("assets", "sheet", "--content DIR --out FILE.png  every clip on its first frame, for review") {
  std::filesystem::path content, out;
  if (!ParsePaths(args, "--content", content, "--out", out)) {
    std::fputs("usage: tumbo-tools assets sheet --content DIR --out FILE.png\n", stderr);
    return 2;
  }
  std::string error;
  int clips = tools::WriteContactSheet(content, out, &error);
  // Only a negative count is a failure; a sheet with zero clips is a valid result.
  if (clips < 0) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  std::printf("%s: %d clips\n", out.string().c_str(), clips);
  return 0;
}
