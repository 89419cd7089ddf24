// tumbo-tools sprites check: every picture part of the object templates has its sprite.
#include <cstdio>

#include "app/command_line.h"
#include "tools/sprites/sprites_check.h"
#include "tools/tool_registry.h"

// Exit status 2 means the check could not start (bad arguments, no template folder, no sheets), 1
// means it ran and found problems, and 0 means nothing was missing or unreadable.
TC_TOOL_COMMAND("sprites", "check",
                "DIR [--content DIR] [--sheets NAME]  report template parts whose sprite the sheets lack "
                "(sheets NAME-0…9 of the built content, default atlasSD); exit 1 when any is missing") {
  std::filesystem::path templates;
  std::filesystem::path content = app::DefaultContentDir("tumbo-tools");
  std::string sheets = "atlasSD";
  bool bad = false;
  for (size_t i = 0; i < args.size(); ++i) {
    // The value is consumed by the extra increment. An option left without a value falls through
    // to the last branch, since it starts with a dash, and so does a second folder.
    if (args[i] == "--content" && i + 1 < args.size()) content = args[++i];
    else if (args[i] == "--sheets" && i + 1 < args.size()) sheets = args[++i];
    else if (!args[i].empty() && args[i][0] != '-' && templates.empty()) templates = args[i];
    else bad = true;
  }
  if (bad || templates.empty()) {
    std::fputs("usage: tumbo-tools sprites check DIR [--content DIR] [--sheets NAME]\n", stderr);
    return 2;
  }
  std::error_code ec;
  if (!std::filesystem::is_directory(templates, ec)) {
    std::fprintf(stderr, "sprites check: %s is not a folder of templates\n", templates.string().c_str());
    return 2;
  }
  const auto sprites = tools::SheetSpriteNames(content, sheets);
  if (sprites.empty()) {
    // Without sheets every part would read as missing; that is a build to run, not a fault.
    std::fprintf(stderr, "sprites check: no sprite sheets %s-0.json … in %s (build the content first)\n", sheets.c_str(),
                 content.string().c_str());
    return 2;
  }
  tools::SpritesCheckResult r = tools::CheckTemplateSprites(templates, sprites);
  // Only the missing lines go to standard output; errors and the summary use stderr, so the list
  // can be piped on its own.
  for (const auto& line : r.missing) std::printf("%s\n", line.c_str());
  for (const auto& e : r.errors) std::fprintf(stderr, "error: %s\n", e.c_str());
  std::fprintf(stderr, "%d template%s, %zu sprite%s not filled\n", r.templates, r.templates == 1 ? "" : "s",
               r.missing.size(), r.missing.size() == 1 ? "" : "s");
  // A template that could not be read fails the run as well, even when no sprite is missing.
  return r.missing.empty() && r.errors.empty() ? 0 : 1;
}
