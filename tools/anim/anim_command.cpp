// tumbo-tools anim check|dump: read the game's clip files the way the game will.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "tools/anim/clip_text.h"
#include "tools/tool_registry.h"

namespace {

// Opens in binary so text gets the file's bytes with no newline translation. An empty file still
// returns true with an empty text, which leaves the verdict to the parser.
bool ReadWholeFile(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  text = s.str();
  return true;
}

}  // namespace

TC_TOOL_COMMAND("anim", "check", "FILE...  parse and validate clip files from movieClips/") {
  if (args.empty()) {
    std::fputs("usage: tumbo-tools anim check FILE...\n", stderr);
    // Exit code 2 means wrong usage; 1 means a file could not be read or was refused.
    return 2;
  }
  // Stops at the first bad file, so the count below prints only when all files have passed.
  for (const auto& path : args) {
    std::string text;
    if (!ReadWholeFile(path, text)) {
      std::fprintf(stderr, "%s: cannot read the file\n", path.c_str());
      return 1;
    }
    tools::ClipText clip;
    auto error = tools::ReadClipForTools(text, clip);
    // Validation runs only on a clip that parsed, and error keeps whichever step failed.
    if (!error) error = tools::ValidateClip(clip);
    if (error) {
      std::fprintf(stderr, "%s: %s\n", path.c_str(), error->Describe().c_str());
      return 1;
    }
  }
  std::printf("%zu clip file%s ok\n", args.size(), args.size() == 1 ? "" : "s");
  return 0;
}

TC_TOOL_COMMAND("anim", "dump", "FILE  print a clip file as JSON") {
  if (args.size() != 1) {
    std::fputs("usage: tumbo-tools anim dump FILE\n", stderr);
    return 2;
  }
  std::string text;
  if (!ReadWholeFile(args[0], text)) {
    std::fprintf(stderr, "%s: cannot read the file\n", args[0].c_str());
    return 1;
  }
  tools::ClipText clip;
  // Unlike check, dump does not validate, so a clip that parses but breaks a rule can still be
  // printed.
  if (auto error = tools::ReadClipForTools(text, clip)) {
    std::fprintf(stderr, "%s: %s\n", args[0].c_str(), error->Describe().c_str());
    return 1;
  }
  std::printf("%s\n", tools::ClipToJson(clip).dump(1).c_str());
  return 0;
}
