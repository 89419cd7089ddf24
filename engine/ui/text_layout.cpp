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

bool IsSpace(char32_t cp) { return cp == ' ' || cp == '\t' || cp == '\n' || cp == '\r'; }

// Letters of any script; digits, punctuation and symbols are not.
bool IsLetter(char32_t cp) {
  if (cp < 0x80) return (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z');
  if (cp < 0xC0) return false;                    // Latin-1 signs
  if (cp == 0xD7 || cp == 0xF7) return false;     // multiplication and division signs
  if (cp >= 0x2000 && cp <= 0x2BFF) return false; // punctuation, currency, arrows, symbols
  return true;
}

bool Provides(TTF_Font* f, char32_t cp) { return f && TTF_GlyphIsProvided32(f, static_cast<Uint32>(cp)); }

int FirstFaceWith(char32_t cp, const std::vector<TTF_Font*>& faces) {
  for (size_t i = 0; i < faces.size(); ++i)
    if (Provides(faces[i], cp)) return static_cast<int>(i);
  return 0;
}

int FaceForAll(const std::vector<char32_t>& cps, size_t from, size_t to, const std::vector<TTF_Font*>& faces) {
  for (size_t f = 0; f < faces.size(); ++f) {
    bool all = faces[f] != nullptr;
    for (size_t i = from; all && i < to; ++i) all = Provides(faces[f], cps[i]);
    if (all) return static_cast<int>(f);
  }
  return -1;
}

// The face of every code point. A word is drawn by the first face that has all of it, so no
// word mixes two faces while one face could draw it whole; a word of no letters ("1", "?",
// "3/10") takes the face of the word before it (or after it) when that face has its glyphs, so a
// number stays in the hand of the title around it. Spaces take the face of what precedes them.
std::vector<int> ChooseFaces(const std::vector<char32_t>& cps, const std::vector<TTF_Font*>& faces) {
  std::vector<int> out(cps.size(), -1);
  struct Word {
    size_t from, to;
    int face;  // -1: glyph by glyph
    bool letters;
  };
  std::vector<Word> words;
  for (size_t i = 0; i < cps.size();) {
    if (IsSpace(cps[i])) {
      ++i;
      continue;
    }
    size_t j = i;
    bool letters = false;
    for (; j < cps.size() && !IsSpace(cps[j]); ++j) letters = letters || IsLetter(cps[j]);
    words.push_back({i, j, FaceForAll(cps, i, j, faces), letters});
    i = j;
  }
  auto fits = [&](int face, const Word& w) {
    if (face < 0) return false;
    for (size_t i = w.from; i < w.to; ++i)
      if (!Provides(faces[static_cast<size_t>(face)], cps[i])) return false;
    return true;
  };
  for (size_t k = 0; k < words.size(); ++k) {
    Word& w = words[k];
    if (w.letters) continue;
    int before = -1, after = -1;
    for (size_t b = k; b-- > 0;)
      if (words[b].letters) {
        before = words[b].face;
        break;
      }
    for (size_t a = k + 1; a < words.size(); ++a)
      if (words[a].letters) {
        after = words[a].face;
        break;
      }
    if (fits(before, w)) w.face = before;
    else if (fits(after, w)) w.face = after;
  }
  for (const Word& w : words)
    for (size_t i = w.from; i < w.to; ++i) out[i] = w.face >= 0 ? w.face : FirstFaceWith(cps[i], faces);
  int last = 0;
  for (size_t i = 0; i < cps.size(); ++i) {
    if (out[i] < 0) out[i] = last;
    last = out[i];
  }
  return out;
}

// Punctuation that must not start a line: a break before it would leave it alone (French puts a
// space before "?", "!", ":" and ";").
bool ClingsToWordBefore(char32_t cp) {
  return cp == '?' || cp == '!' || cp == ':' || cp == ';' || cp == 0xBB || cp == ')' || cp == '%' || cp == 0x2026;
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

  std::vector<int> faceOf = ChooseFaces(cps, faces);
  std::vector<Glyph> line;
  int width = 0;
  for (size_t i = 0; i <= cps.size(); ++i) {
    if (i == cps.size() || cps[i] == '\n') {
      FinishLine(line, layout);
      line.clear();
      width = 0;
      continue;
    }
    char32_t cp = cps[i];
    if (cp == '\r') continue;
    int face = faceOf[i];
    Glyph g{cp, face, Advance(faces[face] ? faces[face] : faces[0], cp)};
    if (wrapWidth > 0 && width + g.advance > wrapWidth && !line.empty() && cp != ' ') {
      // Break after the last space of the line where the next word may start a line; a word
      // longer than the line breaks where it must.
      auto breakable = [&](std::vector<Glyph>::reverse_iterator it) {
        if (it->cp != ' ') return false;
        auto next = it.base();  // the glyph just after the space
        char32_t after = next != line.end() ? next->cp : cp;
        return !ClingsToWordBefore(after);
      };
      auto space = line.rbegin();
      while (space != line.rend() && !breakable(space)) ++space;
      std::vector<Glyph> carry;
      if (space != line.rend()) {
        auto at = space.base();  // just after the space
        carry.assign(at, line.end());
        line.erase(at - 1, line.end());
      } else {
        layout.brokeWord = true;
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

FittedText FitText(const std::string& utf8, const std::function<std::vector<TTF_Font*>(int)>& facesAt, int boxWidth,
                   int boxHeight, int maxSize, int minSize, bool wrap, float lineSpacing) {
  minSize = std::max(1, std::min(minSize, maxSize));
  auto at = [&](int size, bool wrapped) {
    FittedText f;
    f.pixelSize = size;
    std::vector<TTF_Font*> faces = facesAt(size);
    if (faces.empty()) return f;
    f.layout = LayoutText(utf8, faces, wrapped ? std::max(1, boxWidth) : 0, lineSpacing);
    f.fits = f.layout.width <= boxWidth && f.layout.height <= boxHeight && !f.layout.brokeWord;
    return f;
  };
  FittedText best = at(maxSize, wrap);
  if (best.fits || maxSize == minSize) {
    if (!best.fits && !wrap) best = at(minSize, true);
    return best;
  }
  // A smaller size never needs more room, so the largest size that fits is found by halving.
  FittedText smallest = at(minSize, wrap);
  if (!smallest.fits) return wrap ? smallest : at(minSize, true);
  int lo = minSize, hi = maxSize;  // lo fits, hi does not
  best = std::move(smallest);
  while (hi - lo > 1) {
    int mid = (lo + hi) / 2;
    FittedText f = at(mid, wrap);
    if (f.fits) {
      lo = mid;
      best = std::move(f);
    } else {
      hi = mid;
    }
  }
  return best;
}

namespace {

// How far the ink of a run reaches left of its pen start: the renderer shifts its picture right
// by that much so that nothing is cut, and the picture must be placed back by it.
int RunLeftBearing(TTF_Font* f, const std::string& utf8) {
  int pen = 0, least = 0;
  for (char32_t cp : DecodeUtf8(utf8)) {
    int minx, maxx, miny, maxy, adv = 0;
    if (TTF_GlyphMetrics32(f, static_cast<Uint32>(cp == '\t' ? U' ' : cp), &minx, &maxx, &miny, &maxy, &adv) != 0) continue;
    least = std::min(least, pen + minx);
    pen += adv;
  }
  return -least;
}

struct PlacedRun {
  SDL_Surface* rgba;
  int x, y;  // from the layout box's top left; x may be negative
};

}  // namespace

SDL_Surface* RasterizeText(const TextLayout& layout, const std::vector<TTF_Font*>& faces, int align, int* inkLeft) {
  if (inkLeft) *inkLeft = 0;
  if (layout.width <= 0 || layout.height <= 0) return nullptr;
  // A text no screen could show (a runaway size or length) is not worth gigabytes of pixels.
  if (layout.width > 16384 || layout.height > 16384 ||
      static_cast<long long>(layout.width) * layout.height > 32LL * 1024 * 1024)
    return nullptr;
  const SDL_Color white{255, 255, 255, 255};
  std::vector<PlacedRun> runs;
  int left = 0, right = layout.width;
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
      PlacedRun placed{rgba, offset + run.x - RunLeftBearing(f, run.utf8), baseline - TTF_FontAscent(f)};
      left = std::min(left, placed.x);
      right = std::max(right, placed.x + rgba->w);
      runs.push_back(placed);
    }
  }
  // The overhang is a few pixels of a glyph; a runaway one is not drawn past the size limit.
  left = std::max(left, -layout.height);
  right = std::min(right, layout.width + layout.height);
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, right - left, layout.height, 32, SDL_PIXELFORMAT_RGBA32);
  if (!out) {
    for (PlacedRun& r : runs) SDL_FreeSurface(r.rgba);
    return nullptr;
  }
  auto* dst = static_cast<uint8_t*>(out->pixels);
  for (int y = 0; y < out->h; ++y) {
    uint8_t* row = dst + y * out->pitch;
    for (int x = 0; x < out->w; ++x) row[x * 4] = row[x * 4 + 1] = row[x * 4 + 2] = 255, row[x * 4 + 3] = 0;
  }
  for (PlacedRun& run : runs) {
    SDL_Surface* rgba = run.rgba;
    int ox = run.x - left, oy = run.y;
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
  if (inkLeft) *inkLeft = -left;
  return out;
}

}  // namespace eng
