#pragma once
// Lays text out in lines (explicit "\n" breaks, and word wrapping to a width) with a list of
// faces, each character drawn by the first face that has it, and rasterises the result as white
// coverage (the colour is applied when it is drawn, so a colour change costs nothing).
#include <functional>
#include <string>
#include <vector>

typedef struct _TTF_Font TTF_Font;
struct SDL_Surface;

namespace eng {

struct TextRun {
  int face;           // index into the faces
  std::string utf8;
  int x;              // from the line's left edge, pixels
  int width;
};

struct TextLine {
  std::vector<TextRun> runs;
  int width = 0;
};

struct TextLayout {
  std::vector<TextLine> lines;
  int width = 0, height = 0;  // pixels
  int lineSkip = 0;           // from one line's top to the next
  int ascent = 0;             // from a line's top to its baseline
  bool brokeWord = false;     // wrapping had to cut a word that is wider than the line
};

// `wrapWidth` <= 0: no wrapping. `lineSpacing` scales the distance between lines.
TextLayout LayoutText(const std::string& utf8, const std::vector<TTF_Font*>& faces, int wrapWidth, float lineSpacing);
struct FittedText {
  TextLayout layout;
  int pixelSize = 0;
  bool fits = false;  // inside the box, and no word cut
};
// The largest size from `maxSize` down to `minSize` (pixels) at which a text fits a box of
// `boxWidth` × `boxHeight` pixels. A wrapping text is wrapped to the box at each size; one that
// does not wrap keeps its lines while any size fits, and is wrapped at the smallest size only when
// none does. `facesAt` opens the faces at a size.
FittedText FitText(const std::string& utf8, const std::function<std::vector<TTF_Font*>(int)>& facesAt, int boxWidth,
                   int boxHeight, int maxSize, int minSize, bool wrap, float lineSpacing);

// RGBA, white with the glyphs' coverage in alpha; each line placed left (0), centred (1) or
// right (2) inside the widest. Null for an empty layout. A glyph's ink may reach past its advance
// (the swash of a script face's last letter, a slanted face's lean, a first letter's left bearing):
// the surface is then wider than the layout, so that ink is kept, and `inkLeft` (when given)
// receives how many of its columns lie left of the layout's box.
SDL_Surface* RasterizeText(const TextLayout& layout, const std::vector<TTF_Font*>& faces, int horizontalAlign,
                           int* inkLeft = nullptr);

// UTF-8 to code points; malformed bytes become U+FFFD.
std::vector<char32_t> DecodeUtf8(const std::string& s);
void AppendUtf8(std::string& out, char32_t cp);

}  // namespace eng
