#include "engine/ui/text_layout.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

namespace eng {

std::vector<char32_t> DecodeUtf8(const std::string& s) {
  std::vector<char32_t> out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1f) : len == 3 ? (c & 0x0f) : (c & 0x07);
    bool ok = len > 0 && i + len <= s.size();
    for (int k = 1; ok && k < len; ++k) {
      unsigned char cc = static_cast<unsigned char>(s[i + k]);
      if ((cc >> 6) != 2) ok = false;
      else cp = (cp << 6) | (cc & 0x3f);
    }
    if (ok && (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) || (len == 2 && cp < 0x80) ||
               (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000)))
      ok = false;
    if (!ok) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    out.push_back(cp);
    i += static_cast<size_t>(len);
  }
  return out;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3f));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (cp & 0x3f));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3f));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (cp & 0x3f));
  }
}

namespace {

struct Glyph {
  char32_t cp;
  int face;
  int advance;
};

int FaceFor(char32_t cp, const std::vector<TTF_Font*>& faces, int previous) {
  if (cp == ' ' || cp == '\t') return previous >= 0 ? previous : 0;
  for (size_t i = 0; i < faces.size(); ++i)
    if (faces[i] && TTF_GlyphIsProvided32(faces[i], static_cast<Uint32>(cp))) return static_cast<int>(i);
  return 0;
}

int Advance(TTF_Font* f, char32_t cp) {
  int minx, maxx, miny, maxy, adv = 0;
  if (cp == '\t') cp = ' ';
  if (TTF_GlyphMetrics32(f, static_cast<Uint32>(cp), &minx, &maxx, &miny, &maxy, &adv) != 0) return 0;
  return adv;
}

void FinishLine(const std::vector<Glyph>& glyphs, TextLayout& layout) {
  TextLine line;
  int x = 0;
  for (const Glyph& g : glyphs) {
    if (line.runs.empty() || line.runs.back().face != g.face) line.runs.push_back({g.face, {}, x, 0});
    AppendUtf8(line.runs.back().utf8, g.cp == '\t' ? U' ' : g.cp);
    line.runs.back().width += g.advance;
    x += g.advance;
  }
  line.width = x;
  layout.lines.push_back(std::move(line));
}

}  // namespace

TextLayout LayoutText(const std::string& utf8, const std::vector<TTF_Font*>& faces, int wrapWidth, float lineSpacing) {
  TextLayout layout;
  if (faces.empty() || !faces[0]) return layout;
  std::vector<char32_t> cps = DecodeUtf8(utf8);

  int ascent = 0, descent = 0;
  for (TTF_Font* f : faces)
    if (f) {
      ascent = std::max(ascent, TTF_FontAscent(f));
      descent = std::max(descent, -TTF_FontDescent(f));
    }
  int natural = std::max(TTF_FontLineSkip(faces[0]), ascent + descent);
  layout.ascent = ascent;
  layout.lineSkip = std::max(1, static_cast<int>(std::lround(natural * (lineSpacing > 0 ? lineSpacing : 1.0f))));

  std::vector<Glyph> line;
  int width = 0;
  int lastFace = -1;
  for (size_t i = 0; i <= cps.size(); ++i) {
    if (i == cps.size() || cps[i] == '\n') {
      FinishLine(line, layout);
      line.clear();
      width = 0;
      continue;
    }
    char32_t cp = cps[i];
    if (cp == '\r') continue;
    int face = FaceFor(cp, faces, lastFace);
    lastFace = face;
    Glyph g{cp, face, Advance(faces[face] ? faces[face] : faces[0], cp)};
    if (wrapWidth > 0 && width + g.advance > wrapWidth && !line.empty() && cp != ' ') {
      // Break after the last space of the line; a word longer than the line breaks where it must.
      auto space = std::find_if(line.rbegin(), line.rend(), [](const Glyph& x) { return x.cp == ' '; });
      std::vector<Glyph> carry;
      if (space != line.rend()) {
        auto at = space.base();  // just after the space
        carry.assign(at, line.end());
        line.erase(at - 1, line.end());
      }
      while (!line.empty() && line.back().cp == ' ') line.pop_back();
      FinishLine(line, layout);
      line = std::move(carry);
      width = 0;
      for (const Glyph& c : line) width += c.advance;
    }
    if (wrapWidth > 0 && cp == ' ' && line.empty() && !layout.lines.empty() && i > 0 && cps[i - 1] != '\n') continue;
    line.push_back(g);
    width += g.advance;
  }

  for (const auto& l : layout.lines) layout.width = std::max(layout.width, l.width);
  int n = static_cast<int>(layout.lines.size());
  layout.height = n > 0 ? (n - 1) * layout.lineSkip + ascent + descent : 0;
  return layout;
}

SDL_Surface* RasterizeText(const TextLayout& layout, const std::vector<TTF_Font*>& faces, int align) {
  if (layout.width <= 0 || layout.height <= 0) return nullptr;
  // A text no screen could show (a runaway size or length) is not worth gigabytes of pixels.
  if (layout.width > 16384 || layout.height > 16384 ||
      static_cast<long long>(layout.width) * layout.height > 32LL * 1024 * 1024)
    return nullptr;
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, layout.width, layout.height, 32, SDL_PIXELFORMAT_RGBA32);
  if (!out) return nullptr;
  auto* dst = static_cast<uint8_t*>(out->pixels);
  for (int y = 0; y < out->h; ++y) {
    uint8_t* row = dst + y * out->pitch;
    for (int x = 0; x < out->w; ++x) row[x * 4] = row[x * 4 + 1] = row[x * 4 + 2] = 255, row[x * 4 + 3] = 0;
  }
  const SDL_Color white{255, 255, 255, 255};
  for (size_t li = 0; li < layout.lines.size(); ++li) {
    const TextLine& line = layout.lines[li];
    int offset = align == 1 ? (layout.width - line.width) / 2 : align == 2 ? layout.width - line.width : 0;
    int baseline = static_cast<int>(li) * layout.lineSkip + layout.ascent;
    for (const TextRun& run : line.runs) {
      TTF_Font* f = faces[run.face] ? faces[run.face] : faces[0];
      if (run.utf8.empty() || !f) continue;
      SDL_Surface* g = TTF_RenderUTF8_Blended(f, run.utf8.c_str(), white);
      if (!g) continue;
      SDL_Surface* rgba = SDL_ConvertSurfaceFormat(g, SDL_PIXELFORMAT_RGBA32, 0);
      SDL_FreeSurface(g);
      if (!rgba) continue;
      int ox = offset + run.x, oy = baseline - TTF_FontAscent(f);
      // Coverage is merged by maximum, so overhanging glyphs of neighbouring runs both stay whole.
      for (int y = 0; y < rgba->h; ++y) {
        int ty = oy + y;
        if (ty < 0 || ty >= out->h) continue;
        const uint8_t* src = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch;
        uint8_t* drow = dst + ty * out->pitch;
        for (int x = 0; x < rgba->w; ++x) {
          int tx = ox + x;
          if (tx < 0 || tx >= out->w) continue;
          uint8_t a = src[x * 4 + 3];
          if (a > drow[tx * 4 + 3]) drow[tx * 4 + 3] = a;
        }
      }
      SDL_FreeSurface(rgba);
    }
  }
  return out;
}

}  // namespace eng
