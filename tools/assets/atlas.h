#pragma once
// Sprite sheets: numbered PNGs with a JSON sidecar each,
//   {"sheet": "atlasHD-0", "pixelsPerUnit": 200, "width": W, "height": H,
//    "sprites": [{"name", "x", "y", "w", "h", "pivotX", "pivotY"}, ...]}
// x and y are the sprite's top-left corner in the PNG (pixels, y down); the pivot is 0..1 of the
// sprite's size measured from its bottom-left corner, y up. Sprites are listed by name. Interface
// sprites also carry their own "pixelsPerUnit", and sliced ones "border": [left, bottom, right,
// top] in the sheet's pixels. World sprites with a big opaque middle carry "opaque": [x, y, w, h]
// from their own top left, which the game draws without blending and which hides what is behind.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tools/assets/build_log.h"
#include "tools/assets/svg_render.h"

namespace tools {

struct AtlasSprite {
  std::string name;
  int x = 0, y = 0, w = 0, h = 0;
  float pivotX = 0.5f, pivotY = 0.5f;
  float pixelsPerUnit = 0;  // 0: the sheet's
};

struct AtlasSheet {
  std::string sheet;
  float pixelsPerUnit = 200;
  int width = 0, height = 0;
  std::vector<AtlasSprite> sprites;
};

// Packs the sprites into sheets "<prefix>-0", "<prefix>-1", ... (each at most `maxSheetSize`
// square) under `outDir` and returns the names of the files written (relative to outDir).
// Sheets left from an earlier, bigger build are removed. The game binds ten sheets, 0 to 9:
// sprites that would spill onto an eleventh fail the build, naming the first of them, and no
// sheet is written.
bool WriteAtlases(const std::string& prefix, float pixelsPerUnit, std::vector<const SpriteImage*> sprites,
                  const std::filesystem::path& outDir, std::vector<std::string>& written, BuildLog& log,
                  int maxSheetSize = kMaxSheetSize);

std::optional<AtlasSheet> ReadAtlasJson(const std::filesystem::path& path, std::string* error = nullptr);

}  // namespace tools
