#pragma once
// Packs sprite rectangles into as few sheets as it can, each at most maxSize square, each as
// small as fits (sheets are cropped to what they use).
#include <string>
#include <vector>

namespace tools {

struct PackRect {
  int w = 0, h = 0;
};

struct PackPlacement {
  int sheet = -1;
  int x = 0, y = 0;
};

struct PackedSheet {
  int width = 0, height = 0;
};

struct PackResult {
  std::vector<PackPlacement> placements;  // one per input rectangle, same order
  std::vector<PackedSheet> sheets;
};

// False (with `error`) when a rectangle is larger than a sheet.
bool PackRects(const std::vector<PackRect>& rects, int maxSize, PackResult& out, std::string* error = nullptr);

}  // namespace tools
