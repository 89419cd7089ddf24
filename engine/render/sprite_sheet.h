#pragma once
// Sprite sheets: a picture <name>.png and its sidecar <name>.json, both in the content folder.
// The sidecar lists the sprites:
//   {"pixelsPerUnit": 100,                      (optional default for every sprite)
//    "sprites": [{"name": "lamp_1", "x": 0, "y": 0, "w": 64, "h": 32,
//                 "pivotX": 0.5, "pivotY": 0.5, "pixelsPerUnit": 100,
//                 "border": [l, b, r, t],    (optional: sliced interface images)
//                 "opaque": [x, y, w, h]}]}  (optional: a wholly opaque part, from the sprite's
//                                             top left, drawn without blending)
// A bare list of sprites is accepted too. x and y are the rectangle's top left corner in
// pixels; the pivot is a fraction of the rectangle from its bottom left corner.
//
// SpriteLibrary holds the sprites of the sheets the game has named, by sprite name; scene
// fields {"sprite": "name"} are looked up there.
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/sprite.h"

namespace eng {

class Resources;

class SpriteSheet {
 public:
  // Nothing, with one log line naming the file, when the sidecar is missing or broken. A picture
  // that is missing or broken is logged once and its sprites come back without a texture (they
  // draw nothing), so a scene that names them still loads. Bad entries are logged and skipped.
  static std::optional<std::vector<SpriteRef>> Load(Resources& resources, const std::string& sheetName,
                                                    bool low16Bit = false);
};

class SpriteLibrary {
 public:
  static SpriteLibrary& Get();
  // Forgets every sheet and sprite (tests).
  static void Reset();

  // Loads a sheet now and files its sprites. Returns false (logged) when it cannot be loaded.
  bool AddSheet(const std::string& sheetName);
  // Sheets loaded the first time a sprite is looked up: `prefix` followed by 0, 1, ... up to
  // `count` - 1, stopping at the first one that does not exist.
  void AddNumberedSheets(const std::string& prefix, int count);
  // A sprite made in code.
  void Add(SpriteRef sprite);

  // Null when no loaded sheet has it.
  SpriteRef Find(const std::string& name);
  size_t size();

 private:
  void Sync();
  void File(const std::vector<SpriteRef>& sprites, const std::string& sheet);

  std::string root_;  // the content folder the sheets came from
  std::vector<std::string> sheets_;
  std::vector<std::pair<std::string, int>> numbered_;
  bool numberedLoaded_ = false;
  std::unordered_map<std::string, SpriteRef> sprites_;
  std::unordered_map<std::string, std::string> sheetOf_;
  std::unordered_map<std::string, SpriteRef> made_;
};

}  // namespace eng
