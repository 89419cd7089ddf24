#pragma once
// A text of an interface tree: UTF-8, "\n" breaks lines, wrapped to the rectangle's width when
// `wrap` is set, placed in the rectangle by `alignment`. With `bestFit` (the default) a text too
// big for its rectangle is drawn smaller, down to `minFontSize`, and a text that does not wrap
// is wrapped when even that is too big, so a long translation never spills over its frame. It is rendered once into a texture at
// the canvas's pixel size and drawn from there; the texture is made again only when the text,
// font, size, line spacing, alignment or wrapping width changes (a colour change is free).
#include <memory>
#include <string>

#include "engine/scene/field_codec.h"
#include "engine/ui/font.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text_layout.h"

namespace eng {

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };
TC_ENUM_NAMES(TextAnchor, {"UpperLeft", TextAnchor::UpperLeft}, {"UpperCenter", TextAnchor::UpperCenter},
              {"UpperRight", TextAnchor::UpperRight}, {"MiddleLeft", TextAnchor::MiddleLeft},
              {"MiddleCenter", TextAnchor::MiddleCenter}, {"MiddleRight", TextAnchor::MiddleRight},
              {"LowerLeft", TextAnchor::LowerLeft}, {"LowerCenter", TextAnchor::LowerCenter},
              {"LowerRight", TextAnchor::LowerRight})

class Texture;

class Text : public Graphic {
 public:
  std::string text;
  FontRef font;
  int fontSize = 24;  // canvas units
  TextAnchor alignment = TextAnchor::UpperLeft;
  float lineSpacing = 1;
  bool wrap = true;
  bool bestFit = true;
  int minFontSize = 22;  // canvas units; a smaller `fontSize` is its own minimum

  struct Fit {
    float fontSize = 0;  // canvas units, as drawn
    float width = 0, height = 0;  // canvas units
    bool fits = false;  // inside the rectangle with no word cut
  };
  // How the text is drawn in its rectangle at its canvas's scale now.
  Fit CurrentFit();

  // The size the text needs, in canvas units (at its canvas's scale): the height for the current
  // rectangle width when wrapping, and the width of its longest line.
  float preferredHeight();
  float preferredWidth();

  // How many times the texture has been made (tests of the cache).
  int renderCount() const { return renders_; }

  void DrawUi(UiDrawContext& ctx, const UiNode& node) override;

 private:
  struct Key {
    std::string text, font;
    int pixelSize = 0, minPixelSize = 0, wrapWidth = 0, boxWidth = 0, boxHeight = 0, align = 0;
    bool wrap = false, fit = false;
    float lineSpacing = 0;
    bool operator==(const Key&) const = default;
  };
  Key MakeKey(float pixelsPerUnit, float rectWidth, float rectHeight) const;
  FittedText Layout(const Key& key) const;
  void Refresh(const Key& key);
  // Pixels per canvas unit of the canvas above this text (1 under none).
  float CanvasPixelsPerUnit() const;

  Key key_;
  bool haveKey_ = false;
  std::shared_ptr<Texture> texture_;
  int pixelWidth_ = 0, pixelHeight_ = 0, drawnPixelSize_ = 0;
  int surfaceWidth_ = 0, inkLeft_ = 0;  // the texture's columns, and those left of the layout's box
  bool fits_ = false;
  int renders_ = 0;
};

}  // namespace eng
