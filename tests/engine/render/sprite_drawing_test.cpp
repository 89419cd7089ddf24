// Sprites drawn by the software renderer, checked on the pixels of the frame.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <vector>

#include "engine/render/texture.h"
#include "engine/render/render_fixture.h"

namespace {

using eng::Vec2;
using testing_support::Rgb;

class SpriteDrawing : public testing_support::RenderTest {};

// Two squares on the same spot: which one ends up on top.
TEST_F(SpriteDrawing, DrawOrderFollowsLayerThenOrderThenCreation) {
  struct Case {
    const char* what;
    const char* firstLayer;
    int firstOrder;
    const char* secondLayer;
    int secondOrder;
    Rgb top;  // the first made is red, the second green
  };
  const Case cases[] = {
      {"a higher layer wins though made first", "Monsters", 0, "Default", 50, kRed},
      {"a lower layer loses though made later", "Cannon", -100, "Moon", 100, kRed},
      {"within a layer the higher order wins", "Default", 3, "Default", 2, kRed},
      {"with equal layer and order the later one is on top", "Default", 7, "Default", 7, kGreen},
      {"an unknown layer draws as Default", "NoSuchLayer", 1, "Default", 0, kRed},
  };
  MakeCamera();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* a = MakeSprite("red", {0, 0}, c.firstLayer, c.firstOrder);
    auto* b = MakeSprite("green", {0, 0}, c.secondLayer, c.secondOrder);
    Grab();
    EXPECT_EQ(WorldPixel({0, 0}), c.top);
    eng::DestroyImmediate(&a->gameObject());
    eng::DestroyImmediate(&b->gameObject());
  }
}

TEST_F(SpriteDrawing, HiddenWhenDisabledOrInactive) {
  MakeCamera();
  auto* below = MakeSprite("red", {0, 0});
  auto* above = MakeSprite("green", {0, 0}, "Default", 1);
  above->SetEnabled(false);
  Grab();
  EXPECT_EQ(WorldPixel({0, 0}), kRed);
  above->SetEnabled(true);
  above->gameObject().SetActive(false);
  Grab();
  EXPECT_EQ(WorldPixel({0, 0}), kRed);
  below->gameObject().SetActive(false);
  Grab();
  EXPECT_EQ(WorldPixel({0, 0}), kBlack);
}

TEST_F(SpriteDrawing, ChildIsDrawnWhereItsWorldTransformSays) {
  MakeCamera();
  eng::SceneObject* parent = eng::SceneObject::Create("parent");
  parent->transform().SetLocalPlacement({2, 1, 0}, 90, {1, 1, 1});
  // One unit along the parent's x (world +y), stretched twice along its own x (world y).
  auto* child = MakeSprite("blue", {1, 0}, "Default", 0, parent);
  child->transform().SetLocalScale({2, 1, 1});
  Grab();
  EXPECT_EQ(WorldPixel({2, 2}), kBlue);
  EXPECT_EQ(WorldPixel({2, 2.8f}), kBlue);
  EXPECT_EQ(WorldPixel({2.3f, 1.3f}), kBlue);
  EXPECT_EQ(WorldPixel({2.8f, 2}), kBlack) << "the short side is across world x";
  EXPECT_EQ(WorldPixel({3, 1}), kBlack) << "the unrotated spot stays empty";

  // A flip mirrors the picture about its pivot: a left-pivot square reaches left instead of right.
  auto* flag = MakeSprite("leftPivot", {-3, -2});
  Grab();
  EXPECT_EQ(WorldPixel({-2.5f, -2}), kRed);
  EXPECT_EQ(WorldPixel({-3.5f, -2}), kBlack);
  flag->flipX = true;
  Grab();
  EXPECT_EQ(WorldPixel({-2.5f, -2}), kBlack);
  EXPECT_EQ(WorldPixel({-3.5f, -2}), kRed);
}

// Sprites keep their world corners from frame to frame; every kind of move must still show.
TEST_F(SpriteDrawing, FollowsEveryMoveAfterBeingDrawn) {
  MakeCamera();
  eng::SceneObject* grand = eng::SceneObject::Create("grand");
  eng::SceneObject* parent = eng::SceneObject::Create("parent", grand);
  auto* s = MakeSprite("blue", {0, 0}, "Default", 0, parent);
  struct Step {
    const char* what;
    std::function<void()> move;
    Vec2 seen, gone;
  };
  const Step steps[] = {
      {"its own position", [&] { s->transform().SetLocalPosition({1, 0, 0}); }, {1, 0}, {0, 0}},
      {"its parent's position", [&] { parent->transform().SetLocalPosition({0, 2, 0}); }, {1, 2}, {1, 0}},
      {"a grandparent's turn", [&] { grand->transform().SetLocalRotation(90); }, {-2, 1}, {1, 2}},
      {"a grandparent's scale", [&] { grand->transform().SetLocalScale({2, 2, 1}); }, {-4, 2}, {-2, 1}},
      {"a new parent", [&] { s->transform().SetParent(nullptr, false); }, {1, 0}, {-4, 2}},
      {"a new picture", [&] { s->sprite = eng::SpriteLibrary::Get().Find("leftPivot"); }, {1.5f, 0}, {0.7f, 0}},
  };
  Grab();
  EXPECT_EQ(WorldPixel({0, 0}), kBlue);
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.move();
    Grab();
    Rgb seen = WorldPixel(step.seen);
    EXPECT_NE(seen, kBlack);
    EXPECT_EQ(WorldPixel(step.gone), kBlack);
  }
}

TEST_F(SpriteDrawing, ColourTintsIncludingAlpha) {
  MakeCamera();
  auto* s = MakeSprite("white", {0, 0});
  s->color = eng::Color(1, 0.5f, 0, 0.5f);
  Grab();
  EXPECT_TRUE(testing_support::Near(WorldPixel({0, 0}), {128, 64, 0})) << WorldPixel({0, 0});
}

// The view keeps 10 units of height and shows as much width as the window's shape allows.
TEST_F(SpriteDrawing, CameraFitsWindowsOfEveryShape) {
  struct Case {
    int w, h;
  };
  for (Case c : {Case{320, 180}, Case{320, 240}, Case{360, 180}}) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    Screen(c.w, c.h);
    eng::Camera* cam = MakeCamera();
    cam->transform().SetLocalPosition({1, -1, -10});
    float aspect = static_cast<float>(c.w) / static_cast<float>(c.h);
    EXPECT_FLOAT_EQ(cam->viewWidth(), 10 * aspect);
    Vec2 topLeft = cam->ScreenToWorld({0, 0});
    EXPECT_NEAR(topLeft.x, 1 - 5 * aspect, 1e-4);
    EXPECT_NEAR(topLeft.y, 4, 1e-4);
    Vec2 p{2.5f, 1.5f};
    Vec2 back = cam->ScreenToWorld(cam->WorldToScreen(p));
    EXPECT_NEAR(back.x, p.x, 1e-4);
    EXPECT_NEAR(back.y, p.y, 1e-4);
    // What is drawn lands where the conversions say: a square at the right edge of the view.
    float edge = 1 + 5 * aspect - 0.5f;
    auto* s = MakeSprite("green", {edge, -1});
    Grab();
    EXPECT_EQ(width_, c.w);
    EXPECT_EQ(height_, c.h);
    EXPECT_EQ(WorldPixel({edge, -1}), kGreen);
    EXPECT_EQ(Pixel(c.w - 2, c.h / 2), kGreen);
    EXPECT_EQ(Pixel(c.w - 2 - c.h / 10 - 3, c.h / 2), kBlack);
    eng::DestroyImmediate(&s->gameObject());
    eng::DestroyImmediate(&cam->gameObject());
  }
}

TEST_F(SpriteDrawing, SpritesOutsideTheViewAreCulled) {
  MakeCamera();
  auto* inside = MakeSprite("red", {0, 0});
  MakeSprite("red", {40, 0});
  MakeSprite("red", {0, -30});
  Grab();
  ASSERT_EQ(render_->drawList().items().size(), 1u);
  EXPECT_EQ(render_->drawList().items()[0].drawable, inside);
}

TEST_F(SpriteDrawing, ScreenshotIsAPngOfTheWindow) {
  MakeCamera();
  MakeSprite("blue", {0, 0});
  auto file = content_.path() / "out" / "shot.png";
  ASSERT_TRUE(render_->Screenshot(file));
  SDL_Surface* s = IMG_Load(file.string().c_str());
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->w, 320);
  EXPECT_EQ(s->h, 180);
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  const uint8_t* centre = static_cast<uint8_t*>(rgba->pixels) + 90 * rgba->pitch + 160 * 4;
  EXPECT_EQ((Rgb{centre[0], centre[1], centre[2]}), kBlue);
  SDL_FreeSurface(rgba);
  SDL_FreeSurface(s);
}

TEST_F(SpriteDrawing, NoCameraClearsToBlackAndDrawsNoWorld) {
  MakeSprite("red", {0, 0});
  Grab();
  EXPECT_EQ(Pixel(160, 90), kBlack);
}

TEST(Texture, LowDevicePicturesKeepFourBitsAChannel) {
  const uint8_t px[8] = {0x12, 0x34, 0x56, 0x78, 0xff, 0x00, 0x80, 0xff};
  auto full = eng::Texture::FromRgba(2, 1, px);
  ASSERT_TRUE(full);
  EXPECT_EQ(full->PixelRgba(0, 0), 0x12345678u);
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(px), 2, 1, 32, 8, SDL_PIXELFORMAT_RGBA32);
  auto low = eng::Texture::FromSurface(SDL_DuplicateSurface(s), true);
  SDL_FreeSurface(s);
  ASSERT_TRUE(low);
  EXPECT_TRUE(low->low16Bit());
  // Each channel lands on one of its two nearest four-bit levels.
  EXPECT_EQ(low->PixelRgba(0, 0) & 0xf0f0f0f0u, 0x10305070u);
  EXPECT_EQ(low->PixelRgba(1, 0) & 0xf0f0f0f0u, 0xf00080f0u);
  EXPECT_EQ(low->PixelRgba(5, 5), 0u);
}

TEST(Texture, LowDeviceGradientsAreSpreadNotBanded) {
  // A flat 8x8 area between two levels, half-transparent, beside one exactly on a level.
  constexpr int kW = 16, kH = 8;
  std::vector<uint8_t> px(kW * kH * 4);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      uint8_t* p = &px[(y * kW + x) * 4];
      const bool between = x < 8;
      p[0] = between ? 0x28 : 0x33;  // 40 lies between the levels 34 and 51; 51 is a level
      p[1] = between ? 0x7f : 0x66;
      p[2] = 0xff, p[3] = between ? 0x80 : 0xff;
    }
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(px.data(), kW, kH, 32, kW * 4, SDL_PIXELFORMAT_RGBA32);
  auto low = eng::Texture::FromSurface(SDL_DuplicateSurface(s), true);
  SDL_FreeSurface(s);
  ASSERT_TRUE(low);
  double red = 0, green = 0;
  std::set<uint32_t> reds, alphas;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < 8; ++x) {
      const uint32_t v = low->PixelRgba(x, y);
      red += v >> 24, green += (v >> 16) & 0xff;
      reds.insert(v >> 24), alphas.insert(v & 0xff);
    }
  EXPECT_EQ(reds, (std::set<uint32_t>{0x22, 0x33})) << "both neighbouring levels, not one band";
  EXPECT_NEAR(red / 64, 0x28, 1.5) << "the area keeps its average colour";
  EXPECT_NEAR(green / 64, 0x7f, 1.5);
  EXPECT_EQ(alphas, (std::set<uint32_t>{0x88})) << "alpha is rounded, never spread";
  for (int y = 0; y < kH; ++y)
    for (int x = 8; x < kW; ++x) ASSERT_EQ(low->PixelRgba(x, y), 0x3366ffffu) << "a colour on a level stays put";

  // Pixels replaced later go through the same spreading.
  low->Update(px.data());
  EXPECT_EQ(low->PixelRgba(12, 3), 0x3366ffffu);
  std::set<uint32_t> again;
  for (int x = 0; x < 8; ++x) again.insert(low->PixelRgba(x, 0) >> 24);
  EXPECT_EQ(again.size(), 2u);
}

}  // namespace

namespace {

TEST(Texture, LowDeviceOpaquePicturesKeepFiveAndSixBitsWithoutAPattern) {
  // A dark sky gradient, every pixel opaque: the finer 16-bit form keeps every pixel within a
  // level of it, and the rounding spreads without repeating every few pixels as a grid would.
  constexpr int kW = 64, kH = 16;
  std::vector<uint8_t> px(kW * kH * 4);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      uint8_t* p = &px[(y * kW + x) * 4];
      p[0] = static_cast<uint8_t>(20 + x / 8), p[1] = static_cast<uint8_t>(24 + x / 5), p[2] = 70, p[3] = 255;
    }
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(px.data(), kW, kH, 32, kW * 4, SDL_PIXELFORMAT_RGBA32);
  auto low = eng::Texture::FromSurface(SDL_DuplicateSurface(s), true);
  SDL_FreeSurface(s);
  ASSERT_TRUE(low);
  int repeats = 0, compared = 0;
  double red = 0, want = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const uint32_t v = low->PixelRgba(x, y);
      const uint8_t* p = &px[(y * kW + x) * 4];
      ASSERT_LE(std::abs(static_cast<int>(v >> 24) - p[0]), 8) << x << "," << y;
      ASSERT_LE(std::abs(static_cast<int>((v >> 16) & 0xff) - p[1]), 4) << x << "," << y;
      ASSERT_EQ(v & 0xff, 0xffu);
      red += v >> 24, want += p[0];
      if (x + 4 < kW && y + 4 < kH && (x + 4) / 8 == x / 8 && (x + 4) / 5 == x / 5) {
        ++compared;
        repeats += low->PixelRgba(x + 4, y + 4) == v && low->PixelRgba(x + 4, y) == v && low->PixelRgba(x, y + 4) == v;
      }
    }
  EXPECT_NEAR(red / (kW * kH), want / (kW * kH), 1.0) << "the gradient keeps its average colour";
  EXPECT_LT(repeats, compared * 3 / 4) << "no fixed 4x4 pattern";
}

}  // namespace

namespace {

// How strongly the red channel alternates pixel by pixel in both directions, the checker plain
// error diffusion leaves on a colour halfway between two levels: 1 for a perfect checker of two
// neighbouring levels, near 0 for a spread with no pattern. Enlarged, that checker beats against
// the screen's pixels into a grid.
double Checker(eng::Texture& t, int w, int h, double level) {
  double mean = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) mean += t.PixelRgba(x, y) >> 24;
  mean /= w * h;
  double sum = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) sum += ((x + y) % 2 ? -1 : 1) * ((t.PixelRgba(x, y) >> 24) - mean);
  return std::abs(sum) / (w * h * level / 2);
}

TEST(Texture, LowDeviceFlatColoursBetweenLevelsLeaveNoChecker) {
  // Flat sky colours, opaque (five bits of red) and half-transparent (four), each between two
  // levels: drawn enlarged, a two-pixel checker of them shows as a grid over the whole sky.
  constexpr int kW = 64, kH = 64;
  for (const auto& [red, alpha] : {std::pair<uint8_t, uint8_t>{29, 255}, {33, 255}, {43, 128}, {25, 200}}) {
    std::vector<uint8_t> px(kW * kH * 4);
    for (int i = 0; i < kW * kH; ++i) px[i * 4] = red, px[i * 4 + 1] = 0x40, px[i * 4 + 2] = 0x6b, px[i * 4 + 3] = alpha;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(px.data(), kW, kH, 32, kW * 4, SDL_PIXELFORMAT_RGBA32);
    auto low = eng::Texture::FromSurface(SDL_DuplicateSurface(s), true);
    SDL_FreeSurface(s);
    ASSERT_TRUE(low);
    double sum = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) sum += low->PixelRgba(x, y) >> 24;
    EXPECT_NEAR(sum / (kW * kH), red, 1.5) << "red " << int(red) << ": the area keeps its average colour";
    EXPECT_LT(Checker(*low, kW, kH, alpha == 255 ? 255.0 / 31 : 17.0), 0.1) << "red " << int(red) << ", alpha " << int(alpha);
  }
}

}  // namespace
