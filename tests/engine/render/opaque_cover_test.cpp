// Opaque sprites are drawn without blending and hide what lies behind them: the frame is the one
// blending everything would give, and what is wholly covered is never drawn.
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/render/render_fixture.h"
#include "engine/render/texture.h"
#include "engine/scene/engine.h"

namespace {

using eng::SpriteRenderer;

class OpaqueCover : public testing_support::RenderTest {
 protected:
  // A 10x10 picture: opaque white below, half-transparent blue on its top two rows. Its sidecar
  // says rows 3..9 are opaque: the content build steps in a row from see-through neighbours, so
  // that sampling at the part's edge never reaches them.
  static eng::SpriteRef Backdrop(bool flagged) {
    std::vector<uint8_t> px(10 * 10 * 4);
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 10; ++x) {
        uint8_t* p = &px[(y * 10 + x) * 4];
        if (y < 2) p[0] = 0, p[1] = 0, p[2] = 255, p[3] = 128;
        else p[0] = p[1] = p[2] = p[3] = 255;
      }
    auto s = std::make_shared<eng::Sprite>();
    s->name = "backdrop";
    s->texture = eng::Texture::FromRgba(10, 10, px.data());
    s->w = s->h = 10;
    s->pixelsPerUnit = 10;
    if (flagged) s->opaque = {0, 3, 10, 7};
    return s;
  }

  // The backdrop stretched over 12 x 8 units around the origin, in front of everything on "Moon".
  SpriteRenderer* MakeBackdrop(bool flagged) {
    eng::SceneObject* o = eng::SceneObject::Create("backdrop");
    o->transform().SetLocalScale({12, 8, 1});
    auto* r = o->AddComponent<SpriteRenderer>();
    r->sprite = Backdrop(flagged);
    r->sortingLayer = "Default";
    return r;
  }

  std::vector<const eng::WorldDrawable*> Drawn() {
    render_->DrawFrame();
    std::vector<const eng::WorldDrawable*> out;
    for (const auto& it : render_->drawList().items()) out.push_back(it.drawable);
    return out;
  }
};

TEST_F(OpaqueCover, WhatLiesWhollyUnderAnOpaquePartIsNotDrawn) {
  MakeCamera();
  SpriteRenderer* back = MakeBackdrop(true);
  // The backdrop's opaque part spans y -4..1.6 and x -6..6.
  SpriteRenderer* under = MakeSprite("red", {0, 0}, "Moon");
  SpriteRenderer* above = MakeSprite("green", {0, 3.5f}, "Moon");  // under the see-through rows only
  SpriteRenderer* front = MakeSprite("blue", {1, 0}, "Monsters");
  SpriteRenderer* straddling = MakeSprite("white", {-3, 1.6f}, "Moon");
  EXPECT_EQ(Drawn(), (std::vector<const eng::WorldDrawable*>{above, straddling, back, front}));
  for (const auto& it : render_->drawList().items())
    if (it.drawable == straddling) EXPECT_NEAR(it.clip.y, 1.6f, 1e-4) << "only its part above the cover is left";

  struct Case {
    const char* what;
    std::function<void()> change, undo;
  };
  const Case cases[] = {
      {"faded, it covers nothing", [&] { back->color.a = 0.5f; }, [&] { back->color.a = 1; }},
      {"turned, it covers nothing", [&] { back->transform().SetLocalRotation(10); },
       [&] { back->transform().SetLocalRotation(0); }},
      {"switched off, it covers nothing", [&] { back->SetEnabled(false); }, [&] { back->SetEnabled(true); }},
  };
  for (const Case& c : cases) {
    c.change();
    auto drawn = Drawn();
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), under), drawn.end()) << c.what;
    c.undo();
  }
  EXPECT_EQ(Drawn().size(), 4u) << "and covers again once back";
}

TEST_F(OpaqueCover, AnOpaqueBackgroundOverTheViewLeavesNothingToClear) {
  MakeCamera()->backgroundColor = eng::Color::FromBytes(0, 255, 0);
  SpriteRenderer* back = MakeBackdrop(true);
  back->transform().SetLocalScale({40, 20, 1});  // opaque part far past the view's 17.8 x 10
  back->transform().SetLocalPosition({0, 2, 0});
  render_->DrawFrame();
  EXPECT_TRUE(render_->drawList().coversView());
  back->transform().SetLocalScale({12, 8, 1});
  render_->DrawFrame();
  EXPECT_FALSE(render_->drawList().coversView());
}

TEST_F(OpaqueCover, DrawingTheOpaquePartUnblendedLooksTheSameAsBlendingIt) {
  MakeCamera();
  MakeSprite("red", {-3, 3.2f}, "Moon");  // shows through the see-through rows
  SpriteRenderer* back = MakeBackdrop(false);
  back->flipX = true;  // the opaque part is found in the picture, whichever way it faces
  Grab();
  const std::vector<uint8_t> blended = frame_;
  back->sprite = Backdrop(true);
  Grab();
  ASSERT_EQ(frame_.size(), blended.size());
  // Inside the backdrop's outline (where the rasteriser's edge rules may round a quad's split
  // edges either way) every pixel is the same, but for the software rasteriser's rounding of
  // texture rows where the quad is split.
  const int x0 = 160 - 108 + 2, x1 = 160 + 108 - 2, y0 = 90 - 72 + 2, y1 = 90 + 72 - 2;
  int worst = 0, wx = 0, wy = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      for (int c = 0; c < 3; ++c) {
        const size_t i = (static_cast<size_t>(y) * width_ + x) * 4 + c;
        if (std::abs(frame_[i] - blended[i]) > worst) worst = std::abs(frame_[i] - blended[i]), wx = x, wy = y;
      }
  EXPECT_LE(worst, 8) << "at " << wx << ", " << wy << ": " << Pixel(wx, wy);
  EXPECT_EQ(WorldPixel({0, -1}), kWhite);
  EXPECT_TRUE(testing_support::Near(WorldPixel({-3, 3.2f}), {127, 0, 128}, 3)) << "red under half-blue";
}

// A landscape cut into pieces at build time: its clear top is not drawn, its soft band is blended
// and its solid ground drawn without blending; a sky behind it is not drawn under the ground nor
// under an opaque sprite in front, and the frame is the one drawing everything whole gives.
class PiecesTest : public OpaqueCover {
 protected:
  // 40x40: rows 0..15 clear, 16..23 half-transparent blue, 24..39 opaque white. Counting
  // neighbours, rows 0..14 are clear, 15..24 soft and 25..39 solid.
  static eng::SpriteRef Landscape(bool cut) {
    std::vector<uint8_t> px(40 * 40 * 4, 0);
    for (int y = 16; y < 40; ++y)
      for (int x = 0; x < 40; ++x) {
        uint8_t* p = &px[(y * 40 + x) * 4];
        if (y < 24) p[0] = 0, p[1] = 0, p[2] = 255, p[3] = 128;
        else p[0] = p[1] = p[2] = p[3] = 255;
      }
    auto s = std::make_shared<eng::Sprite>();
    s->name = "landscape";
    s->texture = eng::Texture::FromRgba(40, 40, px.data());
    s->w = s->h = 40;
    s->pixelsPerUnit = 40;
    if (cut) {
      s->opaque = {0, 25, 40, 15};
      s->pieces = {{0, 15, 40, 10, false}, {0, 25, 40, 15, true}};
    }
    return s;
  }
  // A flat opaque sky bigger than the view, in one opaque piece.
  static eng::SpriteRef Sky(bool cut) {
    std::vector<uint8_t> px(4 * 4 * 4);
    for (size_t i = 0; i < px.size(); i += 4) px[i] = 200, px[i + 1] = 40, px[i + 2] = 40, px[i + 3] = 255;
    auto s = std::make_shared<eng::Sprite>();
    s->name = "sky";
    s->texture = eng::Texture::FromRgba(4, 4, px.data());
    s->w = s->h = 4;
    s->pixelsPerUnit = 0.2f;  // 20 x 20 units
    if (cut) {
      s->opaque = {0, 0, 4, 4};
      s->pieces = {{0, 0, 4, 4, true}};
    }
    return s;
  }
  void Scene(bool cut) {
    sky_->sprite = Sky(cut);
    land_->sprite = Landscape(cut);
  }
  void SetUp() override {
    OpaqueCover::SetUp();
    MakeCamera();
    eng::SceneObject* s = eng::SceneObject::Create("sky");
    sky_ = s->AddComponent<SpriteRenderer>();
    sky_->sortingLayer = "Moon";
    eng::SceneObject* l = eng::SceneObject::Create("landscape");
    l->transform().SetLocalScale({20, 12, 1});  // 20 x 12 units over the 17.8 x 10 view
    land_ = l->AddComponent<SpriteRenderer>();
    land_->sortingLayer = "Default";
    // An opaque block in front of the ground: 2 x 2 units, its middle flagged.
    block_ = MakeSprite("white", {2, -3}, "Monsters");
    auto block = std::make_shared<eng::Sprite>();
    std::vector<uint8_t> white(8 * 8 * 4, 255);
    block->name = "block";
    block->texture = eng::Texture::FromRgba(8, 8, white.data());
    block->w = block->h = 8;
    block->pixelsPerUnit = 4;
    block->opaque = {1, 1, 6, 6};
    block_->sprite = block;
    MakeSprite("green", {-4, 4}, "Moon", 1);            // between the sky and the landscape
  }
  SpriteRenderer* sky_ = nullptr;
  SpriteRenderer* land_ = nullptr;
  SpriteRenderer* block_ = nullptr;
};

TEST_F(PiecesTest, APictureInPiecesShowsEveryPartAsBlendingItWholeWould) {
  Scene(true);
  Grab();
  const testing_support::Rgb sky{200, 40, 40}, softOverSky{100, 20, 147};
  // The landscape spans y 6 to -6: clear above 1.2, half-transparent blue down to -1.2, solid below.
  for (float x : {-8.5f, -3.0f, 0.5f, 7.0f}) {
    EXPECT_TRUE(testing_support::Near(WorldPixel({x, 3.5f}), sky, 2)) << x << ": the sky through the clear top";
    EXPECT_TRUE(testing_support::Near(WorldPixel({x, 0.0f}), softOverSky, 4)) << x << ": the soft band over the sky";
    EXPECT_EQ(WorldPixel({x, -4.5f}), kWhite) << x << ": the solid ground";
  }
  EXPECT_EQ(WorldPixel({2, -3}), kWhite) << "the block";
  EXPECT_TRUE(testing_support::Near(WorldPixel({-4, 4}), kGreen, 2)) << "what is drawn between the sky and it";
}

TEST_F(PiecesTest, WhatTheGroundAndTheSpritesInFrontHideIsNotFilled) {
  // Pixels written in screens, and those blended.
  auto fill = [&](bool cut, bool block) {
    Scene(cut);
    block_->SetEnabled(block);
    eng::Camera* cam = eng::Camera::main();
    const eng::Vec2 c = cam->center();
    const eng::Rect view{c.x - cam->viewWidth() / 2, c.y - cam->viewHeight() / 2, cam->viewWidth(), cam->viewHeight()};
    eng::WorldDrawList list;
    list.Build(view, eng::Engine::Get().project());
    eng::FillMeter meter{static_cast<float>(width_), static_cast<float>(height_)};
    eng::GeometryBatch batch;
    batch.SetFillMeter(&meter);
    eng::WorldDrawContext ctx{batch, cam->ToScreen(), view};
    list.Draw(ctx);
    batch.Flush();
    const double screen = static_cast<double>(width_) * height_;
    return std::pair{(meter.opaque + meter.blended) / screen, meter.blended / screen};
  };
  Grab();  // the frame's size
  const auto [whole, wholeBlended] = fill(false, true);
  const auto [cut, cutBlended] = fill(true, true);
  // The landscape's clear top (a quarter of the view) is not drawn, nor the sky under its ground
  // (another quarter); only its soft band blends.
  EXPECT_LT(cut, whole - 0.45) << whole;
  EXPECT_LT(cutBlended, wholeBlended - 0.45) << wholeBlended;
  // The block in front takes the place of the ground it hides.
  const double blockArea = whole - fill(false, false).first;
  ASSERT_GT(blockArea, 0.005);
  EXPECT_LT(cut - fill(true, false).first, blockArea / 2);
}

}  // namespace
