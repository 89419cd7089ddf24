#pragma once
// A text of an interface tree: UTF-8, "\n" breaks lines, wrapped to the rectangle's width when
// `wrap` is set, placed in the rectangle by `alignment`. It is rendered once into a texture at
// the canvas's pixel size and drawn from there; the texture is made again only when the text,
// font, size, line spacing, alignment or wrapping width changes (a colour change is free).
#include <memory>
#include <string>

#include "engine/scene/field_codec.h"
#include "engine/ui/font.h"
#include "engine/ui/graphic.h"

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
    int pixelSize = 0, wrapWidth = 0, align = 0;
    float lineSpacing = 0;
    bool operator==(const Key&) const = default;
  };
  Key MakeKey(float pixelsPerUnit, float rectWidth) const;
  void Refresh(const Key& key);
  // Pixels per canvas unit of the canvas above this text (1 under none).
  float CanvasPixelsPerUnit() const;

  Key key_;
  bool haveKey_ = false;
  std::shared_ptr<Texture> texture_;
  int pixelWidth_ = 0, pixelHeight_ = 0;
  int renders_ = 0;
};

}  // namespace eng
