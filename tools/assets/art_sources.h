#pragma once
// The SVG art under content/art and the sprites each file gives.
//
//   art/<clip>/<clip>.svg   a clip: every top-level group id="part-<N>" is sprite <clip>_<N>
//                           ("part-<N>-bloodPart" gives <clip>_<N>_bloodPart, tinted with blood
//                           at run time); a static clip has one group id="static" (sprite
//                           <clip>_staticMovieClip). Parts are drawn with their pivot at (0, 0).
//   art/ui/<name>.svg       interface pictures: each top-level group with an id is a sprite of
//                           that id, or the whole file one sprite named <name>; pivot at the
//                           picture's centre. Sprite names need an underscore ("hud_pause").
//                           A group's data-border="l b r t" gives its slice borders.
//   art/back/<name>.svg     full-screen backgrounds, rendered to PNG files of their own.
// SVG user units are HD pixels: 200 to a world unit.
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tools/assets/build_log.h"

namespace tools {

struct ArtSprite {
  std::string group;   // the top-level group's id; "" = the whole picture
  std::string name;    // the sprite's name in the sheets
  bool centrePivot = false;
  bool interface = false;  // drawn on canvases: the sheets give it its own pixels per unit
  // Slice borders (left, bottom, right, top) in pixels of the HD sprite, from the group's
  // data-border="l b r t": those edges keep their size when the sprite stretches.
  std::optional<std::array<float, 4>> border;
};

struct ArtFile {
  std::filesystem::path path;
  std::string rel;      // "art/lamp/lamp.svg"
  std::string clip;     // the clip, or "" for interface pictures
  bool isStatic = false;
  std::vector<ArtSprite> sprites;
};

struct ArtScan {
  std::vector<ArtFile> files;                  // clips and interface pictures, sorted by rel
  std::vector<std::filesystem::path> backs;    // background SVGs, sorted
};

// Finds every art file and, for clips and interface pictures, reads which sprites it holds.
// Naming problems are errors in `log`; the file is then left out.
ArtScan ScanArt(const std::filesystem::path& contentDir, BuildLog& log);

// Reads the top-level groups of one SVG into `file.sprites` following the rules above.
bool ReadArtSprites(ArtFile& file, const std::string& text, BuildLog& log);

// Clip names are resource names: letters, digits and "-", and never an underscore (the part of a
// sprite name before its first underscore is its clip).
bool IsValidClipName(const std::string& name, std::string* why = nullptr);

}  // namespace tools
