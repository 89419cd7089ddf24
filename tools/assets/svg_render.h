#pragma once
// SVG pictures into sprite images with librsvg and cairo.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "tools/assets/art_sources.h"
#include "tools/assets/build_log.h"
#include "tools/assets/image.h"

namespace tools {

// Transparent border around every sprite so that neighbours in a sheet never bleed into it
// when the game filters the texture.
inline constexpr int kSpritePadding = 2;
inline constexpr int kMaxSheetSize = 4096;
// Interface sprites show at their drawn (1080p) size on the 1280 x 720 reference canvas: 1.5 HD
// pixels to a canvas unit at the engine's 100 canvas units per world unit.
inline constexpr float kInterfacePixelsPerUnitHD = 150;
inline constexpr float kInterfacePixelsPerUnitSD = 75;

struct SpriteImage {
  std::string name;
  Image image;
  float pivotX = 0.5f, pivotY = 0.5f;  // 0..1 from the bottom-left corner, y up
  float pixelsPerUnit = 0;             // 0: the sheet's
  std::optional<std::array<float, 4>> border;  // left, bottom, right, top in this image's pixels
};

struct RenderedArt {
  std::vector<SpriteImage> hd;  // 200 px per world unit (SVG user units as they are)
  std::vector<SpriteImage> sd;  // half of that
};

// Renders every sprite the file holds, cut to its ink bounds plus the padding, at both sizes.
bool RenderArtFile(const ArtFile& file, const std::string& svgText, RenderedArt& out, BuildLog& log);

// Renders a whole picture `width` pixels wide, keeping its proportions.
bool RenderWholeSvg(const std::string& rel, const std::string& svgText, int width, Image& out, BuildLog& log,
                    double* userWidth = nullptr, double* userHeight = nullptr);

}  // namespace tools
