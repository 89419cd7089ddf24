#pragma once
// `sprites check`: does every picture part of a folder of object templates have its sprite in
// the sprite sheets? The sheets are "<sheets>-0" … "-9" (missing numbers skipped). For every
// object of every template, inactive ones too:
//   - an object with a sprite renderer is bound when the sheets hold "<name>_staticMovieClip"
//     (or that name followed by "_bloodPart");
//   - under an object with a clip controller, part P needs "<name>_P" (or "<name>_P_bloodPart"),
//     unless the part already shows a sprite the sheets hold;
//   - otherwise, for a static actor, each child whose name occurs in the actor's name and that
//     has a sprite renderer needs "<child>_staticMovieClip".
// Each miss is one line, worded as the designers know it:
//   Not filled sprite for animation: <object> part: <expected sprite>
//   Not filled sprite for static: <object>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace tools {

struct SpritesCheckResult {
  int templates = 0;
  std::vector<std::string> missing;  // the lines above, in template and hierarchy order
  std::vector<std::string> errors;   // templates that cannot be read, naming the file
};

// The sprite names of the sheets "<prefix>-0" … "-9" in `dir`. Empty when there are none.
std::set<std::string> SheetSpriteNames(const std::filesystem::path& dir, const std::string& prefix);

// Checks every template (*.json, sub-folders included) under `templatesDir`.
SpritesCheckResult CheckTemplateSprites(const std::filesystem::path& templatesDir, const std::set<std::string>& sprites);

}  // namespace tools
