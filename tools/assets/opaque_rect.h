#pragma once
// The part of a picture that can be drawn without blending: the largest rectangle of fully
// opaque pixels. Sides that border see-through pixels step in by one pixel, so that filtering
// at the rectangle's edge never mixes a see-through neighbour into a pixel drawn unblended.
#include "tools/assets/image.h"

namespace tools {

struct PixelRect {
  int x = 0, y = 0, w = 0, h = 0;  // from the picture's top left, in pixels
  bool empty() const { return w <= 0 || h <= 0; }
};

PixelRect LargestOpaqueRect(const Image& image);

// A picture that fills its frame comes out with its outermost rows and columns only partly
// covered where its size rounds to whole pixels. Those edge pixels (up to `depth` deep) take
// the opaque pixel just inside them, so the picture stays opaque to its edges.
void OpaqueToTheEdges(Image& image, int depth = 2);

}  // namespace tools
