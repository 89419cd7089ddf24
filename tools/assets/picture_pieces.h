#pragma once
// A big picture cut into pieces a software rasteriser fills cheaply: rectangles whose pixels are
// all opaque (drawn without blending), rectangles that mix opaque and see-through pixels (drawn
// blended), and nothing for the parts that are wholly see-through (not drawn at all). A
// landscape's sky part is mostly clear and its hills mostly solid, so it is cut into bands of
// rows, each band into runs of columns of one kind. A pixel counts as opaque, or as clear, only
// when its eight neighbours are too, so that filtering at a piece's edge draws exactly what the
// whole picture drawn blended would.
#include <vector>

#include "tools/assets/image.h"
#include "tools/assets/opaque_rect.h"

namespace tools {

struct PicturePiece {
  PixelRect rect;  // from the picture's top left, in pixels
  bool opaque = false;
};

// The pieces, in rows from the top; together they hold every pixel that is not clear. `band` is
// the height of a band of rows and `narrowest` the narrowest run worth a piece of its own (a
// narrower one joins the blended piece beside it).
std::vector<PicturePiece> CutIntoPieces(const Image& image, int band = 16, int narrowest = 16);

}  // namespace tools
