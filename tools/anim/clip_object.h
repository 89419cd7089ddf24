#pragma once
// `anim object`: the object template of a clip, built from the clip's sources the way the game
// expects to find it (the root named like the clip with its MovieClipProp; the main child of
// the same name with the clip controller; one part object per part id of "parts", named by the
// id, showing the clip's sprite for it with a reattachment component that records the sprite,
// posed by frame 0 of "first"). A static clip's main child shows "<clip>_staticMovieClip".
//
// When the template exists already only its main child is rebuilt: the actor, colliders, sounds
// and other children a designer added stay, and so do the clip controller's fields.
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tools {

struct ClipObjectOptions {
  std::filesystem::path source = "content";  // the content sources (art/, anim/, templates/)
  std::string clip;
  bool isStatic = false;
  std::string templateName;  // under templates/, without ".json"; empty: the clip's name
  std::string layer;         // sorting layer; empty: the template's, else "Default"
};

struct ClipObjectResult {
  std::filesystem::path file;  // the template file
  nlohmann::ordered_json object;
  int parts = 0;
  bool rebuilt = false;  // an existing template kept everything but its main child
};

// Builds the template (reading the existing one, if any). False, with messages naming the file
// and the place, when the sources do not give a sound object.
bool BuildClipObject(const ClipObjectOptions& options, ClipObjectResult& out, std::vector<std::string>& errors);

// Writes it as the project's templates are written: short lists and objects on one line.
std::string FormatTemplateJson(const nlohmann::ordered_json& j);

}  // namespace tools
