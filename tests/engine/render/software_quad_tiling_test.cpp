// SDL's software rasteriser reads past a big sheet (and smears or crashes) when it blends a big
// textured triangle that samples far into the sheet; the batch draws such quads as a grid of
// small ones, so a logo from low in a 4095 x 4096 sheet, shown 1:1 on a 1080-line screen, shows
// the logo. The grid of an upright picture leaves no uncovered line between its tiles, as a film
// scaled up to the screen showed, and neither do small upright quads laid edge to edge (a
// background cut into bands showed lines across the hills).
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/render/geometry_batch.h"
#include "engine/render/texture.h"

namespace {

// A software renderer over a surface of its own, cleared to black.
struct SoftwareTarget {
  SoftwareTarget(int w, int h) {
    surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA8888);
    if (surface) renderer = SDL_CreateSoftwareRenderer(surface);
    if (!renderer) return;
    eng::Texture::RendererCreated(renderer);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
  }
  ~SoftwareTarget() {
    if (renderer) {
      eng::Texture::RendererDestroyed(renderer);
      SDL_DestroyRenderer(renderer);
    }
    if (surface) SDL_FreeSurface(surface);
  }
  SDL_Color At(int x, int y) const {
    Uint32 pixel = *reinterpret_cast<Uint32*>(static_cast<uint8_t*>(surface->pixels) + y * surface->pitch + x * 4);
    SDL_Color c;
    SDL_GetRGBA(pixel, surface->format, &c.r, &c.g, &c.b, &c.a);
    return c;
  }
  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
};

TEST(SoftwareQuadTiling, ALargeQuadFromAFarCornerOfABigSheetShowsThatCorner) {
  constexpr int kSheetW = 4095, kSheet = 4096;
  // See-through green everywhere; an opaque magenta block where a logo lies, low in the sheet.
  std::vector<uint8_t> rgba(static_cast<size_t>(kSheetW) * kSheet * 4);
  for (int y = 0; y < kSheet; ++y)
    for (int x = 0; x < kSheetW; ++x) {
      uint8_t* p = &rgba[(static_cast<size_t>(y) * kSheetW + x) * 4];
      bool block = x >= 700 && x < 1700 && y >= 2600 && y < 3100;
      p[0] = block ? 255 : 0;
      p[1] = block ? 0 : 255;
      p[2] = block ? 255 : 0;
      p[3] = block ? 255 : static_cast<uint8_t>((x + y) % 256);
    }
  auto sheet = eng::Texture::FromRgba(kSheetW, kSheet, rgba.data());
  ASSERT_TRUE(sheet);

  SoftwareTarget target(1920, 1080);
  ASSERT_NE(target.renderer, nullptr);
  {
    eng::GeometryBatch batch(target.renderer);
    // A logo-sized piece of the block (768..1652 x 2648..3077), drawn 1:1 at the top of a
    // 1080-line screen.
    const eng::Vec2 pos[4] = {{518, 449}, {1402, 449}, {1402, 20}, {518, 20}};
    const float u0 = 768.0f / kSheetW, u1 = 1652.0f / kSheetW, v0 = 3077.0f / kSheet, v1 = 2648.0f / kSheet;
    const eng::Vec2 uv[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
    batch.Quad(sheet.get(), pos, uv, eng::Color::White());
    EXPECT_GT(batch.triangles(), 2u) << "drawn in tiles";
  }
  SDL_RenderPresent(target.renderer);

  int wrong = 0, checked = 0;
  for (int y = 30; y < 440; y += 23)
    for (int x = 530; x < 1395; x += 37) {
      SDL_Color c = target.At(x, y);
      ++checked;
      if (!(c.r > 200 && c.g < 60 && c.b > 200)) ++wrong;
    }
  EXPECT_EQ(wrong, 0) << "of " << checked << " pixels inside the quad";
}

TEST(SoftwareQuadTiling, AnUprightPictureScaledUpLeavesNoLineBetweenItsTiles) {
  // A 1280 x 720 film frame of one colour over black, drawn to fill screens of other sizes, at
  // whole and at fractional corners.
  std::vector<uint8_t> rgba(1280u * 720u * 4u, 200);
  auto film = eng::Texture::FromRgba(1280, 720, rgba.data());
  ASSERT_TRUE(film);
  struct Case {
    int w, h;
    float x0, y0, x1, y1;
  };
  // The camera puts a full-screen picture's left edge a hair off the first column: the tiles'
  // edges then fall just short of whole pixels.
  for (const Case& c : {Case{1920, 1080, -0.000061f, 0, 1920, 1080}, Case{1366, 768, -0.00004f, 0, 1366, 768},
                        Case{1600, 900, 0.4f, 10.6f, 1599.3f, 889.7f}}) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    SoftwareTarget target(c.w, c.h);
    ASSERT_NE(target.renderer, nullptr);
    {
      eng::GeometryBatch batch(target.renderer);
      // Corners as the video player gives them: from the top left, clockwise on the screen.
      const eng::Vec2 pos[4] = {{c.x0, c.y0}, {c.x1, c.y0}, {c.x1, c.y1}, {c.x0, c.y1}};
      const eng::Vec2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
      batch.Quad(film.get(), pos, uv, eng::Color::White());
      EXPECT_GT(batch.triangles(), 2u) << "drawn in tiles";
    }
    SDL_RenderPresent(target.renderer);
    // Every pixel inside the quad (a pixel in from its edges) shows the film.
    int dark = 0, firstX = -1, firstY = -1;
    for (int y = static_cast<int>(c.y0) + 1; y < static_cast<int>(c.y1) - 1; ++y)
      for (int x = static_cast<int>(c.x0) + 1; x < static_cast<int>(c.x1) - 1; ++x)
        if (target.At(x, y).r < 150 && dark++ == 0) firstX = x, firstY = y;
    EXPECT_EQ(dark, 0) << "the first uncovered pixel at " << firstX << ", " << firstY;
  }
}

TEST(SoftwareQuadTiling, SmallUprightQuadsLaidEdgeToEdgeLeaveNoLineBetweenThem) {
  // A background cut into bands: small quads sharing their edges at fractions of a pixel.
  std::vector<uint8_t> rgba(64u * 64u * 4u, 200);
  auto picture = eng::Texture::FromRgba(64, 64, rgba.data());
  ASSERT_TRUE(picture);
  SoftwareTarget target(1280, 720);
  ASSERT_NE(target.renderer, nullptr);
  constexpr float kTop = 3.7f, kBand = 17.3f;
  constexpr int kBands = 40;
  {
    eng::GeometryBatch batch(target.renderer);
    for (int k = 0; k < kBands; ++k) {
      const float y0 = kTop + k * kBand, y1 = kTop + (k + 1) * kBand;
      const eng::Vec2 pos[4] = {{0.3f, y0}, {1279.6f, y0}, {1279.6f, y1}, {0.3f, y1}};
      const eng::Vec2 uv[4] = {{0, k / 40.0f}, {1, k / 40.0f}, {1, (k + 1) / 40.0f}, {0, (k + 1) / 40.0f}};
      batch.Quad(picture.get(), pos, uv, eng::Color::White());
    }
  }
  SDL_RenderPresent(target.renderer);
  int dark = 0, firstY = -1;
  for (int y = 5; y < static_cast<int>(kTop + kBands * kBand) - 1; ++y)
    for (int x = 2; x < 1278; x += 7)
      if (target.At(x, y).r < 150 && dark++ == 0) firstY = y;
  EXPECT_EQ(dark, 0) << "the first uncovered row at " << firstY;
}

}  // namespace
