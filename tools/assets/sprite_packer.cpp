/*
 * Fills sheets one at a time. PackRects turns each input rectangle away that is empty or larger
 * than the limit, then lets PackInto try the remaining ones on growing sheet sizes until one holds
 * them all. If none does, the attempt on the last and largest size stands and its leftovers go on
 * to the next sheet. Input indices travel in the rectangles' ids, which is how placements end up
 * in input order.
 */
#include "tools/assets/sprite_packer.h"

#include <algorithm>

#define STB_RECT_PACK_IMPLEMENTATION
#include <stb/stb_rect_pack.h>

namespace tools {

namespace {

// Packs the given rectangles into one w x h sheet; returns how many were placed.
size_t PackInto(std::vector<stbrp_rect>& rects, int w, int h) {
  // One node per pixel of width: with fewer, stb_rect_pack would round widths up to a coarser grid
  // or could run out of nodes. The context points into this vector, so it has to live until
  // packing is done.
  std::vector<stbrp_node> nodes(static_cast<size_t>(w));
  stbrp_context ctx;
  stbrp_init_target(&ctx, w, h, nodes.data(), static_cast<int>(nodes.size()));
  stbrp_setup_heuristic(&ctx, STBRP_HEURISTIC_Skyline_BL_sortHeight);
  stbrp_pack_rects(&ctx, rects.data(), static_cast<int>(rects.size()));
  return static_cast<size_t>(std::count_if(rects.begin(), rects.end(), [](const stbrp_rect& r) { return r.was_packed; }));
}

}  // namespace

bool PackRects(const std::vector<PackRect>& rects, int maxSize, PackResult& out, std::string* error) {
  out = {};
  out.placements.assign(rects.size(), {});
  for (size_t i = 0; i < rects.size(); ++i) {
    if (rects[i].w <= 0 || rects[i].h <= 0 || rects[i].w > maxSize || rects[i].h > maxSize) {
      if (error)
        *error = "a " + std::to_string(rects[i].w) + "x" + std::to_string(rects[i].h) + " sprite does not fit a " +
                 std::to_string(maxSize) + " px sheet";
      return false;
    }
  }
  // Candidate sheet sizes, smallest first: squares and 2:1 strips up to the limit.
  std::vector<std::pair<int, int>> sizes;
  for (int s = 128; s <= maxSize; s *= 2) {
    if (s / 2 >= 64) sizes.push_back({s, s / 2});
    sizes.push_back({s, s});
  }
  // The full size must come last, since any rectangle accepted above fits there alone. A limit of
  // 300 ends the loop at 256x256 and gets 300x300 added here.
  if (sizes.empty() || sizes.back() != std::make_pair(maxSize, maxSize)) sizes.push_back({maxSize, maxSize});

  std::vector<size_t> remaining(rects.size());
  for (size_t i = 0; i < rects.size(); ++i) remaining[i] = i;
  auto makeRects = [&] {
    std::vector<stbrp_rect> r(remaining.size());
    for (size_t k = 0; k < remaining.size(); ++k) {
      r[k] = {};
      r[k].id = static_cast<int>(remaining[k]);
      r[k].w = rects[remaining[k]].w;
      r[k].h = rects[remaining[k]].h;
    }
    return r;
  };
  while (!remaining.empty()) {
    std::vector<stbrp_rect> packed;
    for (const auto& [w, h] : sizes) {
      // Packing writes positions and flags into the rectangles, so each size starts from a new
      // set.
      auto attempt = makeRects();
      size_t placed = PackInto(attempt, w, h);
      packed = std::move(attempt);
      if (placed == packed.size()) break;
    }
    int sheet = static_cast<int>(out.sheets.size());
    PackedSheet dims;
    std::vector<size_t> left;
    for (const auto& r : packed) {
      if (!r.was_packed) {
        left.push_back(static_cast<size_t>(r.id));
        continue;
      }
      out.placements[r.id] = {sheet, r.x, r.y};
      dims.width = std::max(dims.width, r.x + r.w);
      dims.height = std::max(dims.height, r.y + r.h);
    }
    // A round that places nothing would repeat for ever.
    if (left.size() == remaining.size()) {
      if (error) *error = "the sprites cannot be packed";
      return false;
    }
    std::sort(left.begin(), left.end());
    out.sheets.push_back(dims);
    remaining = std::move(left);
  }
  return true;
}

}  // namespace tools
