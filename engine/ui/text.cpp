/*
 * Draws a string by laying it out in whole pixels, rasterizing it to a texture and placing that as
 * one quad. MakeKey gathers everything the pixels depend on, Layout picks the size and line
 * breaks, and Refresh rebuilds the texture only when the key differs from the last one. DrawUi
 * calls Refresh first, then aligns the result in canvas units. CurrentFit and the preferred sizes
 * measure afresh and leave the cached texture alone.
 */
#include "engine/ui/text.h"

#include <SDL.h>

#include <cmath>

#include "engine/base/log.h"
#include "engine/render/texture.h"
#include "engine/scene/reflection.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text_layout.h"

namespace eng {

TC_REGISTER_COMPONENT_BASE(Text, Graphic) {
  t.Field("text", &Text::text)
      .Field("font", &Text::font)
      .Field("fontSize", &Text::fontSize)
      .Field("alignment", &Text::alignment)
      .Field("lineSpacing", &Text::lineSpacing)
      .Field("wrap", &Text::wrap)
      .Field("bestFit", &Text::bestFit)
      .Field("minFontSize", &Text::minFontSize);
}

namespace {
std::vector<TTF_Font*> OpenFaces(const std::string& font, int pixelSize) {
  std::vector<TTF_Font*> faces;
  FontLibrary& lib = FontLibrary::Get();
  // Order matters, since layout prefers earlier faces. Files that do not open are skipped, so the
  // list can be empty and callers check for that.
  for (const auto& file : lib.Faces(font))
    if (TTF_Font* f = lib.Open(file, pixelSize)) faces.push_back(f);
  return faces;
}
}  // namespace

float Text::CanvasPixelsPerUnit() const {
  UiPlacement p = PlacementOf(gameObject());
  if (!p.canvas) return 1;
  Affine2 m;
  Rect r;
  p.canvas->RootPlacement(m, r);
  // The determinant is an area scale, so its root is the length scale; its sign does not matter,
  // as when the map flips y. A determinant of -2.25 gives 1.5.
  float k = std::sqrt(std::fabs(m.Determinant()));
  // Callers divide by this, so a canvas of zero scale counts as 1.
  return k > 0 ? k : 1;
}

Text::Key Text::MakeKey(float ppu, float rectWidth, float rectHeight) const {
  Key k;
  k.text = text;
  k.font = font.name;
  // At least one pixel, however small the scale: 24 units at 1.5 make 36.
  auto pixels = [&](float units) { return std::max(1, static_cast<int>(std::lround(units * ppu))); };
  k.pixelSize = pixels(static_cast<float>(fontSize));
  k.wrap = wrap;
  // 0 means no wrapping, so a wrapped text in a very narrow rectangle gets 1 instead.
  k.wrapWidth = wrap ? std::max(1, static_cast<int>(std::floor(rectWidth * ppu + 0.5f))) : 0;
  k.fit = bestFit;
  // Without best fit the box fields stay 0, so a change of the rectangle's height does not rebuild
  // the texture.
  if (bestFit) {
    // The minimum never exceeds the wanted size: a font size of 18 with a minimum of 22 is held at
    // 18.
    k.minPixelSize = std::min(k.pixelSize, pixels(static_cast<float>(minFontSize)));
    k.boxWidth = std::max(1, static_cast<int>(std::floor(rectWidth * ppu + 0.5f)));
    // A pixel of slack keeps rounding of the canvas scale from shrinking a text that fits.
    k.boxHeight = std::max(1, static_cast<int>(std::floor(rectHeight * ppu + 0.5f))) + 1;
    k.boxWidth += 1;
  }
  // Only the column is part of the key, because it shifts lines against each other in the texture.
  // The row just moves the finished quad.
  int a = static_cast<int>(alignment) % 3;
  k.align = a;
  k.lineSpacing = lineSpacing;
  return k;
}

FittedText Text::Layout(const Key& key) const {
  auto facesAt = [&](int size) { return OpenFaces(key.font, size); };
  if (key.fit)
    return FitText(key.text, facesAt, key.boxWidth, key.boxHeight, key.pixelSize, key.minPixelSize, key.wrap, key.lineSpacing);
  FittedText f;
  f.pixelSize = key.pixelSize;
  std::vector<TTF_Font*> faces = facesAt(key.pixelSize);
  if (faces.empty()) return f;
  f.layout = LayoutText(key.text, faces, key.wrapWidth, key.lineSpacing);
  // No box is compared here; CurrentFit does that itself.
  f.fits = true;
  return f;
}

void Text::Refresh(const Key& key) {
  if (haveKey_ && key == key_) return;
  // Stored before the work starts, so a text that cannot be drawn is not tried, or warned about,
  // again on each draw.
  key_ = key;
  haveKey_ = true;
  // Dropped first, so an empty text or a failure below leaves nothing on screen instead of the old
  // text.
  texture_.reset();
  pixelWidth_ = pixelHeight_ = surfaceWidth_ = inkLeft_ = 0;
  drawnPixelSize_ = key.pixelSize;
  fits_ = true;
  if (key.text.empty()) return;
  FittedText fitted = Layout(key);
  drawnPixelSize_ = fitted.pixelSize;
  fits_ = fitted.fits;
  // The layout's runs refer to faces by index, so the list is opened at the size the layout was
  // made for.
  std::vector<TTF_Font*> faces = OpenFaces(key.font, fitted.pixelSize);
  if (faces.empty()) return;
  const TextLayout& layout = fitted.layout;
  pixelWidth_ = layout.width;
  pixelHeight_ = layout.height;
  if (SDL_Surface* s = RasterizeText(layout, faces, key.align, &inkLeft_)) {
    surfaceWidth_ = s->w;
    texture_ = Texture::FromSurface(s);
    ++renders_;
  } else if (layout.width > 0 && layout.height > 0) {
    // A layout without width, such as one of line breaks only, also yields no surface but needs no
    // warning.
    Log::Warn("text \"", name(), "\" (", layout.width, "x", layout.height, " pixels) is too large to draw");
  }
}

Text::Fit Text::CurrentFit() {
  float ppu = CanvasPixelsPerUnit();
  Rect r = PlacementOf(gameObject()).rect;
  Key k = MakeKey(ppu, r.w, r.h);
  Fit out;
  out.fontSize = static_cast<float>(fontSize);
  out.fits = true;
  if (text.empty()) return out;
  FittedText f = Layout(k);
  // Pixels go back to canvas units, so the figures can be compared with the rectangle; the
  // comparison allows the same one pixel of slack as MakeKey.
  out.fontSize = static_cast<float>(f.pixelSize) / ppu;
  out.width = static_cast<float>(f.layout.width) / ppu;
  out.height = static_cast<float>(f.layout.height) / ppu;
  // Without best fit a text must fit as it is; with it, the fitting decides.
  out.fits = f.fits && out.width <= r.w + 1 / ppu + 0.01f && out.height <= r.h + 1 / ppu + 0.01f;
  return out;
}

float Text::preferredHeight() {
  float ppu = CanvasPixelsPerUnit();
  Rect r = PlacementOf(gameObject()).rect;
  Key k = MakeKey(ppu, r.w, r.h);
  if (text.empty()) return 0;
  // Measured at the full font size, even when best fit would draw the text smaller.
  std::vector<TTF_Font*> faces = OpenFaces(k.font, k.pixelSize);
  if (faces.empty()) return 0;
  return static_cast<float>(LayoutText(k.text, faces, k.wrapWidth, k.lineSpacing).height) / ppu;
}

float Text::preferredWidth() {
  float ppu = CanvasPixelsPerUnit();
  // The rectangle plays no part in this width. The key's wrap width is at least 1 when wrapping is
  // on, so the layout call below passes 0 instead.
  Key k = MakeKey(ppu, 0, 0);
  if (text.empty()) return 0;
  std::vector<TTF_Font*> faces = OpenFaces(k.font, k.pixelSize);
  if (faces.empty()) return 0;
  return static_cast<float>(LayoutText(k.text, faces, 0, k.lineSpacing).width) / ppu;
}

void Text::DrawUi(UiDrawContext& ctx, const UiNode& node) {
  Color c = drawColor();
  float ppu = ctx.pixelsPerUnit();
  Refresh(MakeKey(ppu, node.rect.w, node.rect.h));
  // Checked after Refresh, so a fully transparent text already has its texture when it fades in.
  if (!texture_ || c.a <= 0) return;
  float w = static_cast<float>(pixelWidth_) / ppu, h = static_cast<float>(pixelHeight_) / ppu;
  const Rect& r = node.rect;
  // The enum runs row by row in threes: MiddleRight is 5, so column 2 and row 1.
  int col = static_cast<int>(alignment) % 3, row = static_cast<int>(alignment) / 3;
  float x = col == 0 ? r.x : col == 1 ? r.x + (r.w - w) / 2 : r.xMax() - w;
  // y points up, so this is the upper edge: a text 40 high centred in a rectangle from -50 to 50
  // has its top at 20.
  float top = row == 0 ? r.yMax() : row == 1 ? r.y + (r.h + h) / 2 : r.y + h;
  // Whole pixels keep glyphs sharp when nothing turns the text.
  const Affine2& m = node.toScreen;
  // b and c are 0 only without turn or skew; a and d are divided by below.
  if (m.b == 0 && m.c == 0 && m.a != 0 && m.d != 0) {
    Vec2 at = m.Apply({x, top});
    // The rounding error is in pixels and is turned back into local units: 10.3 at scale 1.5 moves
    // by -0.3 / 1.5 = -0.2.
    x += (std::round(at.x) - at.x) / m.a;
    top += (std::round(at.y) - at.y) / m.d;
  }
  // The layout's box is placed as aligned; ink overhanging it is drawn beside it.
  float inkLeft = static_cast<float>(inkLeft_) / ppu, drawnWidth = static_cast<float>(surfaceWidth_) / ppu;
  // The quad starts left of the box by the overhang: 3 pixels at 1.5 per unit are 2 units. Its
  // texture coordinates are shares of the texture's real size, so just the surface's pixels are
  // shown.
  ctx.RectQuad(texture_.get(), node, {x - inkLeft, top - h, drawnWidth, h},
               {0, 0, static_cast<float>(surfaceWidth_) / texture_->width(), static_cast<float>(pixelHeight_) / texture_->height()},
               c);
}

}  // namespace eng
