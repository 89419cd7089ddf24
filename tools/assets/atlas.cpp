/*
 * Packs sprite images into numbered sheets, each a PNG page with a JSON sidecar, and reads the
 * sidecars back. WriteAtlases sorts the sprites, packs them, checks the sheet limit before
 * touching the disk, then copies the pixels page by page and clears sheets left under higher
 * numbers. ReadAtlasJson returns placement, pivot and scale, but not the border or the opaque
 * part.
 */
#include "tools/assets/atlas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <nlohmann/json.hpp>

#include "game/animation/animations_storage.h"
#include "tools/assets/file_util.h"
#include "tools/assets/opaque_rect.h"
#include "tools/assets/sprite_packer.h"

namespace tools {

namespace fs = std::filesystem;

namespace {
// Widened to double first, so the JSON shows 0.33333 for a third instead of the float's
// 0.3333333432674408.
double Round5(float v) { return std::round(static_cast<double>(v) * 100000.0) / 100000.0; }

// The part of a world sprite worth drawing without blending and hiding what lies behind it: its
// largest opaque rectangle, a pixel in from every side (on a sheet its neighbours are other
// sprites' margins, which filtering reaches), when it is at least half a world unit square.
// Small sprites keep one quad: their blending costs less than the extra ones would.
PixelRect SheetOpaquePart(const Image& img, float pixelsPerUnit) {
  PixelRect r = LargestOpaqueRect(img);
  if (r.empty()) return r;
  int x0 = r.x, y0 = r.y, x1 = r.x + r.w, y1 = r.y + r.h;
  // Only sides lying on the image's own edge move in. In a 200 by 300 image, an opaque rectangle
  // at 0,0 of 200 by 150 becomes 1,1 with 198 by 149: its bottom side is inside the picture and
  // stays.
  if (x0 == 0) ++x0;
  if (y0 == 0) ++y0;
  if (x1 == img.width) --x1;
  if (y1 == img.height) --y1;
  // Half a world unit in pixels: each side needs at least 100 pixels on an HD sheet at 200 per
  // unit, and 50 on an SD one at 100.
  const float least = pixelsPerUnit / 2;
  if (x1 - x0 < least || y1 - y0 < least) return {};
  return {x0, y0, x1 - x0, y1 - y0};
}
}  // namespace

bool WriteAtlases(const std::string& prefix, float pixelsPerUnit, std::vector<const SpriteImage*> sprites,
                  const fs::path& outDir, std::vector<std::string>& written, BuildLog& log, int maxSheetSize) {
  // Sorting must come before the rectangles are made, because rects, placements and sprites share
  // one index from here on. The list is the function's own copy, so the caller's order is
  // unchanged.
  std::sort(sprites.begin(), sprites.end(), [](const SpriteImage* a, const SpriteImage* b) { return a->name < b->name; });
  std::vector<PackRect> rects;
  for (const auto* s : sprites) rects.push_back({s->image.width, s->image.height});
  PackResult packed;
  std::string error;
  if (!PackRects(rects, maxSheetSize, packed, &error)) {
    log.Error(prefix + ": " + error);
    return false;
  }
  // A sprite on a sheet the game never reads would be lost without a word at run time.
  constexpr size_t kSheets = game::AnimationsStorage::kMaxSheets;
  if (packed.sheets.size() > kSheets) {
    // Counts the sprites on all sheets past the limit, while the message names the first by name
    // on the first extra sheet. With three spilled it says "and 2 more".
    size_t spilled = 0;
    for (size_t i = 0; i < sprites.size(); ++i)
      if (packed.placements[i].sheet >= static_cast<int>(kSheets)) ++spilled;
    for (size_t i = 0; i < sprites.size(); ++i)
      if (packed.placements[i].sheet == static_cast<int>(kSheets)) {
        log.Error(prefix + ": sprite \"" + sprites[i]->name + "\" (and " + std::to_string(spilled - 1) +
                  " more) would go on sheet " + std::to_string(kSheets) + ", past the " + std::to_string(kSheets) +
                  " sheets (" + prefix + "-0 to " + prefix + "-" + std::to_string(kSheets - 1) +
                  ") the game reads: make pictures smaller or fewer");
        break;
      }
    return false;
  }
  bool ok = true;
  for (size_t sheet = 0; sheet < packed.sheets.size(); ++sheet) {
    std::string name = prefix + "-" + std::to_string(sheet);
    Image page(packed.sheets[sheet].width, packed.sheets[sheet].height);
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (size_t i = 0; i < sprites.size(); ++i) {
      const PackPlacement& at = packed.placements[i];
      // The placements are in sprite order, not grouped by sheet, so each page goes through the
      // whole list and takes its own.
      if (at.sheet != static_cast<int>(sheet)) continue;
      const Image& img = sprites[i]->image;
      // Page and sprite rows differ in length, so they are copied row by row. The index counts
      // pixels, while memcpy counts bytes, four to a pixel.
      for (int y = 0; y < img.height; ++y)
        std::memcpy(&page.pixels[static_cast<size_t>(at.y + y) * page.width + at.x],
                    &img.pixels[static_cast<size_t>(y) * img.width], static_cast<size_t>(img.width) * 4);
      nlohmann::ordered_json entry = {{"name", sprites[i]->name}, {"x", at.x}, {"y", at.y}, {"w", img.width},
                                      {"h", img.height}, {"pivotX", Round5(sprites[i]->pivotX)},
                                      {"pivotY", Round5(sprites[i]->pivotY)}};
      if (sprites[i]->pixelsPerUnit > 0) entry["pixelsPerUnit"] = sprites[i]->pixelsPerUnit;
      if (const auto& b = sprites[i]->border) entry["border"] = {Round5((*b)[0]), Round5((*b)[1]), Round5((*b)[2]), Round5((*b)[3])};
      // Only sprites without a scale of their own, the world sprites, can get an opaque part.
      if (sprites[i]->pixelsPerUnit <= 0)
        if (PixelRect o = SheetOpaquePart(img, pixelsPerUnit); !o.empty()) entry["opaque"] = {o.x, o.y, o.w, o.h};
      list.push_back(std::move(entry));
    }
    nlohmann::ordered_json side = {{"sheet", name}, {"pixelsPerUnit", pixelsPerUnit}, {"width", page.width},
                                   {"height", page.height}, {"sprites", std::move(list)}};
    std::string err;
    // When the PNG fails, the JSON is not attempted. The comma drops the result of the JSON write,
    // since "not written" may just mean unchanged, and the error text decides. A failed page makes
    // the whole call return false, but the remaining pages are still written.
    if (!SavePng(page, outDir / (name + ".png"), &err) ||
        (WriteFileIfChanged(outDir / (name + ".json"), side.dump(1) + "\n", &err), !err.empty())) {
      log.Error(prefix + ": " + err);
      ok = false;
      continue;
    }
    written.push_back(name + ".png");
    written.push_back(name + ".json");
  }
  // A build with fewer sheets than the last one must not leave the old numbers behind: the game
  // reads sheets until the first missing number.
  for (size_t n = packed.sheets.size(); n < 64; ++n) {
    std::error_code ec;
    std::string name = prefix + "-" + std::to_string(n);
    bool any = fs::remove(outDir / (name + ".png"), ec);
    // The removal stands before "|| any" so that it runs even when the PNG was found. Going from
    // five sheets to three deletes numbers 3 and 4, finds nothing at 5 and stops.
    any = fs::remove(outDir / (name + ".json"), ec) || any;
    if (!any) break;
  }
  return ok;
}

std::optional<AtlasSheet> ReadAtlasJson(const fs::path& path, std::string* error) {
  auto text = ReadFileBytes(path);
  if (!text) {
    if (error) *error = "cannot read " + path.string();
    return std::nullopt;
  }
  // Bad JSON comes back as a discarded value, which is not an object, so the check below covers it
  // as well.
  auto j = nlohmann::json::parse(*text, nullptr, false);
  if (!j.is_object() || !j.contains("sprites") || !j["sprites"].is_array()) {
    if (error) *error = path.string() + ": not a sprite sheet description";
    return std::nullopt;
  }
  AtlasSheet sheet;
  sheet.sheet = j.value("sheet", path.stem().string());
  sheet.pixelsPerUnit = j.value("pixelsPerUnit", 200.0f);
  sheet.width = j.value("width", 0);
  sheet.height = j.value("height", 0);
  for (const auto& s : j["sprites"]) {
    // Entries that aren't objects are skipped, and a missing field takes its default: a sprite
    // without a pivot gets its centre.
    if (!s.is_object()) continue;
    AtlasSprite a;
    a.name = s.value("name", "");
    a.x = s.value("x", 0);
    a.y = s.value("y", 0);
    a.w = s.value("w", 0);
    a.h = s.value("h", 0);
    a.pivotX = s.value("pivotX", 0.5f);
    a.pivotY = s.value("pivotY", 0.5f);
    a.pixelsPerUnit = s.value("pixelsPerUnit", 0.0f);
    sheet.sprites.push_back(std::move(a));
  }
  return sheet;
}

}  // namespace tools
