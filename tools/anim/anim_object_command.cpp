// tumbo-tools anim object: write a clip's object template from its sources.
#include <cstdio>

#include "tools/anim/clip_object.h"
#include "tools/assets/file_util.h"
#include "tools/tool_registry.h"

TC_TOOL_COMMAND("anim", "object",
                "CLIP [--static] [--template NAME] [--layer LAYER] [--source DIR]  write the clip's object template "
                "(templates/NAME.json; an existing one keeps all but its main child)") {
  tools::ClipObjectOptions o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument as the option's value and moves i past it, so the loop does not read
    // it again as an option or a clip. With nothing left it returns false, and "--layer" at the
    // end of the line falls through to the usage branch.
    auto value = [&](std::string& v) {
      if (i + 1 >= args.size()) return false;
      v = args[++i];
      return true;
    };
    std::string v;
    if (a == "--static") o.isStatic = true;
    else if (a == "--template" && value(v)) o.templateName = v;
    else if (a == "--layer" && value(v)) o.layer = v;
    else if (a == "--source" && value(v)) o.source = v;
    else if (!a.empty() && a[0] != '-' && o.clip.empty()) o.clip = a;
    else {
      // An empty clip is the signal for the usage message below. A second clip name lands here
      // too, because the branch above takes a name only while o.clip is empty.
      o.clip.clear();
      break;
    }
  }
  if (o.clip.empty()) {
    std::fputs("usage: tumbo-tools anim object CLIP [--static] [--template NAME] [--layer LAYER] [--source DIR]\n", stderr);
    return 2;
  }
  tools::ClipObjectResult r;
  std::vector<std::string> errors;
  if (!tools::BuildClipObject(o, r, errors)) {
    for (const auto& e : errors) std::fprintf(stderr, "error: %s\n", e.c_str());
    return 1;
  }
  std::string error;
  // False with an empty error is not treated as a failure; only a message makes the command fail.
  if (!tools::WriteFileIfChanged(r.file, tools::FormatTemplateJson(r.object), &error) && !error.empty()) {
    std::fprintf(stderr, "error: %s\n", error.c_str());
    return 1;
  }
  if (o.isStatic) std::printf("%s: static object %s\n", r.file.string().c_str(), r.rebuilt ? "rebuilt" : "written");
  else
    std::printf("%s: %d part%s, %s\n", r.file.string().c_str(), r.parts, r.parts == 1 ? "" : "s",
                r.rebuilt ? "main child rebuilt" : "written");
  return 0;
}
