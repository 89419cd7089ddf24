/*
 * Draws SVG groups or whole documents into pixel images. Both public functions open the text with
 * OpenSvg, which also settles the user space that later coordinates refer to. RenderArtFile then
 * sends each sprite through RenderOne at scale 1 and at 0.5: it asks librsvg for the ink box,
 * draws a larger area with RenderArea, trims that with InkBounds and works out pivot and border
 * from the crop. RenderWholeSvg skips the trimming and fits the document to a given width.
 * Failures are logged and returned as false.
 */
#include "tools/assets/svg_render.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <cairo.h>
#include <librsvg/rsvg.h>

namespace tools {

namespace {

// Owns one reference to the librsvg handle and drops it on whichever return path ends the scope.
// Pass it by reference: a copy would release the same reference twice.
struct Handle {
  RsvgHandle* h = nullptr;
  ~Handle() {
    if (h) g_object_unref(h);
  }
};

// Takes over the error: it is freed and the caller's pointer set back to null, as GLib expects
// before the pointer is used for another call.
std::string TakeError(GError*& e) {
  std::string m = e ? e->message : "unknown error";
  if (e) g_error_free(e);
  e = nullptr;
  return m;
}

// The picture's user space: its viewBox (or its stated size when it has none). It is rendered
// into a viewport of the same size at (0, 0), which librsvg reports geometry in consistently.
struct UserSpace {
  double x = 0, y = 0, width = 1000, height = 1000;
  RsvgRectangle Viewport() const { return {0, 0, width, height}; }
};

bool OpenSvg(const std::string& rel, const std::string& text, Handle& handle, UserSpace& space, BuildLog& log) {
  GError* err = nullptr;
  handle.h = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(text.data()), text.size(), &err);
  if (!handle.h) {
    log.Error(rel + ": librsvg cannot read it: " + TakeError(err));
    return false;
  }
  gboolean hasW = false, hasH = false, hasViewBox = false;
  RsvgLength w{}, h{};
  RsvgRectangle vb{};
  rsvg_handle_get_intrinsic_dimensions(handle.h, &hasW, &w, &hasH, &h, &hasViewBox, &vb);
  // A viewBox without area cannot define a scale, so it is treated like a missing one.
  if (hasViewBox && vb.width > 0 && vb.height > 0) {
    space = {vb.x, vb.y, vb.width, vb.height};
  } else {
    double pw = 0, ph = 0;
    // Sizes that cannot be turned into pixels, such as percentages, end up as a 1000 x 1000 space.
    if (!rsvg_handle_get_intrinsic_size_in_pixels(handle.h, &pw, &ph) || pw <= 0 || ph <= 0) pw = ph = 1000;
    space = {0, 0, pw, ph};
  }
  return true;
}

// Renders one group (or the whole picture) at `scale` into a surface covering the scaled-user
// rectangle from (x0, y0), `w` x `h` pixels.
bool RenderArea(RsvgHandle* h, const UserSpace& space, const char* id, double scale, int x0, int y0, int w, int hgt,
                Image& out, std::string& error) {
  out = Image(w, hgt);
  cairo_surface_t* surface = out.Surface();
  cairo_t* cr = cairo_create(surface);
  // The viewport's corner stands for the viewBox origin, so that origin is added back before the
  // area's corner is taken off. With a viewBox starting at x = -100, scale 0.5 and x0 = -60 the
  // shift is -50 + 60 = 10 pixels. It comes before the scaling because it is already in pixels.
  cairo_translate(cr, scale * space.x - x0, scale * space.y - y0);
  cairo_scale(cr, scale, scale);
  RsvgRectangle vp = space.Viewport();
  GError* err = nullptr;
  bool ok = rsvg_handle_render_layer(h, cr, id, &vp, &err);
  cairo_destroy(cr);
  // Cairo may hold back drawing until a flush, and the pixels are read directly afterwards.
  cairo_surface_flush(surface);
  cairo_surface_destroy(surface);
  if (!ok) error = TakeError(err);
  return ok;
}

// The smallest rectangle holding every pixel that is not fully transparent; false when none is.
bool InkBounds(const Image& img, int& bx0, int& by0, int& bx1, int& by1) {
  // The box starts inside out, so the first inked pixel sets all four sides; bx1 still at -1 means
  // there was none.
  bx0 = img.width, by0 = img.height, bx1 = -1, by1 = -1;
  for (int y = 0; y < img.height; ++y) {
    const uint32_t* row = &img.pixels[static_cast<size_t>(y) * img.width];
    for (int x = 0; x < img.width; ++x) {
      if ((row[x] >> 24) == 0) continue;
      bx0 = std::min(bx0, x), bx1 = std::max(bx1, x), by0 = std::min(by0, y), by1 = std::max(by1, y);
    }
  }
  if (bx1 < 0) return false;
  // From the last inked pixel to one past it, so that bx1 - bx0 is the width: a single pixel at x
  // = 5 gives 5 and 6.
  ++bx1, ++by1;
  return true;
}

bool RenderOne(const std::string& rel, RsvgHandle* h, const UserSpace& space, const ArtSprite& sprite, double scale,
               SpriteImage& out, BuildLog& log) {
  std::string id = sprite.group.empty() ? std::string() : "#" + sprite.group;
  // A null id makes librsvg measure and draw the whole document.
  const char* idArg = id.empty() ? nullptr : id.c_str();
  std::string place = rel + (sprite.group.empty() ? "" : ": group \"" + sprite.group + "\"");
  RsvgRectangle ink{}, logical{};
  RsvgRectangle vp = space.Viewport();
  GError* err = nullptr;
  if (!rsvg_handle_get_geometry_for_layer(h, idArg, &vp, &ink, &logical, &err)) {
    log.Error(place + ": " + TakeError(err));
    return false;
  }
  if (ink.width <= 0 || ink.height <= 0) {
    log.Error(place + ": draws nothing");
    return false;
  }
  // librsvg's ink box leaves out filter effects such as blurs, so render a generous area around
  // it and cut the sprite to the pixels actually drawn.
  double ux = ink.x + space.x, uy = ink.y + space.y;
  // In output pixels. Ink of 200 x 40 units at scale 1 gets max(16, 50) = 50 pixels on each side,
  // and 150, 450 and 1350 on the retries.
  double margin = std::max(16.0, 0.25 * std::max(ink.width, ink.height)) * scale;
  for (int attempt = 0; attempt < 4; ++attempt, margin *= 3) {
    int x0 = static_cast<int>(std::floor(ux * scale - margin));
    int y0 = static_cast<int>(std::floor(uy * scale - margin));
    int x1 = static_cast<int>(std::ceil((ux + ink.width) * scale + margin));
    int y1 = static_cast<int>(std::ceil((uy + ink.height) * scale + margin));
    // Bounds the memory a growing margin can ask for; leaving the loop ends in the "larger than a
    // sheet" error below.
    if (x1 - x0 > 4 * kMaxSheetSize || y1 - y0 > 4 * kMaxSheetSize) break;
    Image area;
    std::string error;
    if (!RenderArea(h, space, idArg, scale, x0, y0, x1 - x0, y1 - y0, area, error)) {
      log.Error(place + ": " + error);
      return false;
    }
    int bx0, by0, bx1, by1;
    if (!InkBounds(area, bx0, by0, bx1, by1)) {
      log.Error(place + ": draws nothing");
      return false;
    }
    // Ink on the area's edge may go on beyond it, so the area is drawn again with three times the
    // margin. The fourth attempt is taken as it is.
    bool touches = bx0 == 0 || by0 == 0 || bx1 == area.width || by1 == area.height;
    if (touches && attempt < 3) continue;
    int w = bx1 - bx0 + 2 * kSpritePadding, hgt = by1 - by0 + 2 * kSpritePadding;
    // The padding counts towards the limit, so the ink itself may be at most 4092 pixels on a
    // side.
    if (w > kMaxSheetSize || hgt > kMaxSheetSize) break;
    out.name = sprite.name;
    out.image = Image(w, hgt);
    for (int y = by0; y < by1; ++y)
      std::memcpy(&out.image.pixels[static_cast<size_t>(y - by0 + kSpritePadding) * w + kSpritePadding],
                  &area.pixels[static_cast<size_t>(y) * area.width + bx0], static_cast<size_t>(bx1 - bx0) * 4);
    double cx = x0 + bx0 - kSpritePadding, cy = y0 + by0 - kSpritePadding;  // crop corner, scaled user units
    // The exact comparison works because the callers pass the literals 1.0 and 0.5.
    if (sprite.interface) out.pixelsPerUnit = scale == 1.0 ? kInterfacePixelsPerUnitHD : kInterfacePixelsPerUnitSD;
    if (sprite.border) {
      // Measured on the sprite as the HD sheet holds it; the SD sprite is half that.
      std::array<float, 4> b = *sprite.border;
      for (auto& v : b) v = static_cast<float>(v * scale);
      if (b[0] + b[2] > w || b[1] + b[3] > hgt) {
        log.Error(place + ": data-border leaves nothing to stretch in a " + std::to_string(w) + "x" +
                  std::to_string(hgt) + " px sprite");
        return false;
      }
      out.border = b;
    }
    if (sprite.centrePivot) {
      out.pivotX = out.pivotY = 0.5f;
    } else {
      // The SVG origin, measured from the bottom-left corner with y up.
      out.pivotX = static_cast<float>(-cx / w);
      // The crop's top is at cy with y down, so its bottom is at cy + hgt. For cy = -80 and a
      // height of 100 the origin lies 20 pixels above the bottom, giving 0.2. An origin outside
      // the crop gives a value outside 0..1.
      out.pivotY = static_cast<float>((hgt + cy) / hgt);
    }
    return true;
  }
  log.Error(place + ": larger than a sheet (" + std::to_string(kMaxSheetSize) + " px)");
  return false;
}

}  // namespace

bool RenderArtFile(const ArtFile& file, const std::string& svgText, RenderedArt& out, BuildLog& log) {
  Handle handle;
  UserSpace space;
  if (!OpenSvg(file.rel, svgText, handle, space, log)) return false;
  out = {};
  bool ok = true;
  for (const auto& sprite : file.sprites) {
    SpriteImage hd, sd;
    if (!RenderOne(file.rel, handle.h, space, sprite, 1.0, hd, log) ||
        !RenderOne(file.rel, handle.h, space, sprite, 0.5, sd, log)) {
      // A sprite that fails at either size is left out of both lists, which keeps hd and sd
      // matching index by index. The loop goes on so that one run logs the problems of the other
      // sprites too.
      ok = false;
      continue;
    }
    out.hd.push_back(std::move(hd));
    out.sd.push_back(std::move(sd));
  }
  return ok;
}

bool RenderWholeSvg(const std::string& rel, const std::string& svgText, int width, Image& out, BuildLog& log,
                    double* userWidth, double* userHeight) {
  Handle handle;
  UserSpace space;
  if (!OpenSvg(rel, svgText, handle, space, log)) return false;
  double scale = width / space.width;
  // A 1920 x 1080 space at width 1280 has scale 2/3 and comes out 720 high. A very flat picture
  // can round to 0, which is refused below.
  int height = static_cast<int>(std::lround(space.height * scale));
  if (height <= 0 || height > 8192) {
    log.Error(rel + ": its proportions give a picture " + std::to_string(height) + " px high");
    return false;
  }
  if (userWidth) *userWidth = space.width;
  if (userHeight) *userHeight = space.height;
  out = Image(width, height);
  cairo_surface_t* surface = out.Surface();
  cairo_t* cr = cairo_create(surface);
  // The target is given in pixels, so librsvg does the scaling and cairo needs no transform here.
  RsvgRectangle target{0, 0, static_cast<double>(width), static_cast<double>(height)};
  GError* err = nullptr;
  bool ok = rsvg_handle_render_document(handle.h, cr, &target, &err);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  cairo_surface_destroy(surface);
  if (!ok) log.Error(rel + ": " + TakeError(err));
  return ok;
}

}  // namespace tools
