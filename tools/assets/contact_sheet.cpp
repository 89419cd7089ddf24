/*
 * Draws a picture of the built content: a grid with one labelled cell per clip or static picture.
 * WriteContactSheet loads the HD sheets into a table of sprites by name, turns each clip's pose
 * into a list of placed parts, and adds the static pictures from their sprite names. Each cell is
 * then measured with CornerBounds, scaled to fit and drawn with DrawPart. The pages must live
 * until drawing ends, because the placed parts lead back to their surfaces.
 */
#include "tools/assets/contact_sheet.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <vector>

#include <cairo.h>

#include "tools/anim/clip_text.h"
#include "tools/assets/atlas.h"
#include "tools/assets/file_util.h"
#include "tools/assets/image.h"

namespace tools {

namespace fs = std::filesystem;

namespace {

constexpr int kColumns = 8;
// With the margins, a column takes 252 pixels and a row 282, the label strip included.
constexpr int kCellW = 240, kCellH = 240, kLabelH = 30, kMargin = 12;
constexpr double kMaxPixelsPerUnit = 200;  // never enlarge past the HD art

// Owns the cairo surface made from its image. The destructor's body runs before the members are
// destroyed, so the surface goes before the pixels do. A copy would release the surface twice, so
// pages are held by unique_ptr, which also keeps their addresses fixed for SpriteRef.
struct SheetPage {
  Image image;
  cairo_surface_t* surface = nullptr;
  ~SheetPage() {
    if (surface) cairo_surface_destroy(surface);
  }
};

struct SpriteRef {
  SheetPage* page;
  AtlasSprite rect;
  float ppu;
};

// The sprite pointer leads into the map of sprites, whose elements stay in place when others are
// added.
struct Placed {
  const SpriteRef* sprite;
  ClipPart part;
  bool blood;
};

struct Entry {
  std::string name;
  std::vector<Placed> parts;
};

// The placement of a part: scale, then turn (clockwise on screen), then move; y up in the world.
void CornerBounds(const Placed& p, double& minX, double& minY, double& maxX, double& maxY) {
  // Widens the caller's bounds by the four corners of the part, since any of them can be outermost
  // after a turn. A sprite 100 pixels wide at 200 per unit is 0.5 units wide, and with its pivot
  // at 0.5 it runs from -0.25 to 0.25 before scaling.
  const auto& r = p.sprite->rect;
  double w = r.w / p.sprite->ppu, h = r.h / p.sprite->ppu;
  double left = -r.pivotX * w, bottom = -r.pivotY * h;
  double a = -p.part.rotation * 3.14159265358979 / 180.0;  // clockwise on screen = negative in y-up maths
  for (double cx : {left, left + w})
    for (double cy : {bottom, bottom + h}) {
      double sx = cx * p.part.scaleX, sy = cy * p.part.scaleY;
      double x = p.part.x + sx * std::cos(a) - sy * std::sin(a);
      double y = p.part.y + sx * std::sin(a) + sy * std::cos(a);
      minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
}

// Cairo applies the transform set last to the points first, so the calls read backwards: shift to
// the pivot, scale, turn, move. This must match CornerBounds, or parts would leave their cell.
void DrawPart(cairo_t* cr, const Placed& p, double ox, double oy, double scale) {
  const auto& r = p.sprite->rect;
  cairo_save(cr);
  cairo_translate(cr, ox + p.part.x * scale, oy - p.part.y * scale);
  cairo_rotate(cr, p.part.rotation * 3.14159265358979 / 180.0);  // y down: positive turns clockwise
  cairo_scale(cr, p.part.scaleX * scale / p.sprite->ppu, p.part.scaleY * scale / p.sprite->ppu);
  // The pivot is measured from the bottom but image rows run down, hence the 1 minus: at pivotY
  // 0.25, a sprite 100 pixels high moves up by 75.
  cairo_translate(cr, -r.pivotX * r.w, -(1.0 - r.pivotY) * r.h);
  cairo_surface_t* sub = cairo_surface_create_for_rectangle(p.sprite->page->surface, r.x, r.y, r.w, r.h);
  if (p.blood) {
    // Blood parts are drawn white and tinted at run time; show them in a dark red.
    cairo_push_group(cr);
    // The sprite is painted as it is, then multiplied by the red through its own alpha, so white
    // turns into the red and shading is kept. The group lets the part's alpha apply once, to the
    // finished result.
    cairo_set_source_surface(cr, sub, 0, 0);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_MULTIPLY);
    cairo_set_source_rgb(cr, 0.62, 0.05, 0.08);
    cairo_mask_surface(cr, sub, 0, 0);
    cairo_pop_group_to_source(cr);
  } else {
    cairo_set_source_surface(cr, sub, 0, 0);
  }
  cairo_paint_with_alpha(cr, p.part.alpha);
  cairo_surface_destroy(sub);
  cairo_restore(cr);
}

}  // namespace

// Returns the number of cells drawn, or -1 on failure. A sheet or clip that can't be read stops
// the whole picture.
int WriteContactSheet(const fs::path& contentDir, const fs::path& outPng, std::string* error) {
  std::vector<std::unique_ptr<SheetPage>> pages;
  std::map<std::string, SpriteRef> sprites;
  for (int n = 0; n < 10; ++n) {
    fs::path json = contentDir / ("atlasHD-" + std::to_string(n) + ".json");
    if (!fs::exists(json)) break;
    auto sheet = ReadAtlasJson(json, error);
    if (!sheet) return -1;
    auto page = std::make_unique<SheetPage>();
    if (!LoadPng(contentDir / ("atlasHD-" + std::to_string(n) + ".png"), page->image, error)) return -1;
    page->surface = page->image.Surface();
    for (const auto& s : sheet->sprites) sprites[s.name] = {page.get(), s, sheet->pixelsPerUnit};
    pages.push_back(std::move(page));
  }

  std::vector<Entry> entries;
  fs::path clipsDir = contentDir / "movieClips";
  std::vector<fs::path> clipFiles;
  std::error_code ec;
  if (fs::is_directory(clipsDir, ec))
    for (const auto& e : fs::directory_iterator(clipsDir, ec))
      if (e.is_regular_file()) clipFiles.push_back(e.path());
  std::sort(clipFiles.begin(), clipFiles.end());
  for (const auto& file : clipFiles) {
    auto text = ReadFileBytes(file);
    ClipText clip;
    std::string name = file.filename().string();
    // The reader's result tests true when it fails, so this catches both an unreadable file and a
    // bad clip.
    if (!text || ReadClipForTools(*text, clip)) {
      if (error) *error = file.string() + ": not a readable clip";
      return -1;
    }
    // A clip whose rest pose shows nothing (lights that are off until they play) is shown by
    // its "parts" frame instead, so there is something to look at.
    const ClipSequence* pose = clip.Find("first");
    auto invisible = [](const ClipSequence* s) {
      if (!s || s->frames.empty()) return true;
      // A part that keeps its earlier state counts as visible, because it is drawn in its rest
      // pose below.
      for (const auto& p : s->frames[0].parts)
        if (p.keep || p.alpha > 0) return false;
      return true;
    };
    Entry entry{name, {}};
    if (invisible(pose) && clip.Find("parts")) {
      pose = clip.Find("parts");
      entry.name += " (parts)";
    }
    if (pose && !pose->frames.empty()) {
      for (const auto& part : pose->frames[0].parts) {
        std::string base = name + "_" + std::to_string(part.id);
        // The plain sprite wins; the blood one is used only when there is no plain one.
        bool blood = !sprites.count(base) && sprites.count(base + "_bloodPart");
        auto it = sprites.find(blood ? base + "_bloodPart" : base);
        // A part without a sprite is passed over. If none are left, the clip still gets a cell
        // with its name.
        if (it == sprites.end()) continue;
        ClipPart placed = part;
        if (placed.keep) placed = ClipPart{part.id};  // nothing before frame 0 to keep: rest pose
        entry.parts.push_back({&it->second, placed, blood});
      }
    }
    entries.push_back(std::move(entry));
  }
  for (const auto& [name, ref] : sprites) {
    for (const char* suffix : {"_staticMovieClip", "_staticMovieClip_bloodPart"}) {
      // Static pictures are found by the ending of their sprite name: "lamp_staticMovieClip" makes
      // a cell called "lamp". The two endings can't both match one name, so no sprite is added
      // twice.
      std::string sfx = suffix;
      if (name.size() > sfx.size() && name.compare(name.size() - sfx.size(), sfx.size(), sfx) == 0)
        entries.push_back({name.substr(0, name.size() - sfx.size()), {{&ref, ClipPart{}, sfx.find("blood") != std::string::npos}}});
    }
  }
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });

  // Rounds up to whole rows: 17 entries make (17 + 7) / 8 = 3. With no entries there is still one
  // row, so the canvas has a normal size.
  int rows = std::max(1, (static_cast<int>(entries.size()) + kColumns - 1) / kColumns);
  int width = kMargin + kColumns * (kCellW + kMargin), height = kMargin + rows * (kCellH + kLabelH + kMargin);
  Image canvas(width, height);
  cairo_surface_t* surface = canvas.Surface();
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 0x1d / 255.0, 0x23 / 255.0, 0x50 / 255.0);
  cairo_paint(cr);
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, 15);
  for (size_t i = 0; i < entries.size(); ++i) {
    const Entry& e = entries[i];
    int col = static_cast<int>(i) % kColumns, row = static_cast<int>(i) / kColumns;
    double x0 = kMargin + col * (kCellW + kMargin), y0 = kMargin + row * (kCellH + kLabelH + kMargin);
    cairo_set_source_rgb(cr, 0x2a / 255.0, 0x2f / 255.0, 0x63 / 255.0);
    cairo_rectangle(cr, x0, y0, kCellW, kCellH + kLabelH);
    cairo_fill(cr);
    // Starts inside out, so the first corner sets all four bounds.
    double minX = std::numeric_limits<double>::max(), minY = minX, maxX = -minX, maxY = -minX;
    for (const auto& p : e.parts) CornerBounds(p, minX, minY, maxX, maxY);
    if (!e.parts.empty()) {
      // The small floor prevents a division by zero when the parts have no width or height.
      double bw = std::max(1e-3, maxX - minX), bh = std::max(1e-3, maxY - minY);
      // The cell keeps 8 pixels free on each side. A pose 2 units wide and 1 high gets min(200,
      // 224 / 2, 224 / 1) = 112 pixels per unit.
      double scale = std::min({kMaxPixelsPerUnit, (kCellW - 16) / bw, (kCellH - 16) / bh});
      // Places the world's origin so that the middle of the bounds lands in the middle of the
      // cell. The sign differs for y because the world's y goes up and the canvas's goes down.
      double ox = x0 + kCellW / 2.0 - (minX + maxX) / 2 * scale;
      double oy = y0 + kCellH / 2.0 + (minY + maxY) / 2 * scale;
      for (const auto& p : e.parts) DrawPart(cr, p, ox, oy, scale);
      // The clip's origin, where the game places it.
      cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
      cairo_set_line_width(cr, 1);
      cairo_move_to(cr, ox - 5, oy);
      cairo_line_to(cr, ox + 5, oy);
      cairo_move_to(cr, ox, oy - 5);
      cairo_line_to(cr, ox, oy + 5);
      cairo_stroke(cr);
    }
    cairo_set_source_rgb(cr, 0xf2 / 255.0, 0xea / 255.0, 0xd8 / 255.0);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, e.name.c_str(), &ext);
    cairo_move_to(cr, x0 + (kCellW - ext.x_advance) / 2, y0 + kCellH + kLabelH - 9);
    cairo_show_text(cr, e.name.c_str());
  }
  cairo_destroy(cr);
  // Cairo may still hold drawing back, so the flush must come before SavePng reads the canvas's
  // pixels.
  cairo_surface_flush(surface);
  cairo_surface_destroy(surface);
  if (outPng.has_parent_path()) fs::create_directories(outPng.parent_path(), ec);
  if (!SavePng(canvas, outPng, error)) return -1;
  return static_cast<int>(entries.size());
}

}  // namespace tools
