// Opaque sprites are drawn without blending and hide what lies behind them: the frame is the one
// blending everything would give, and what is wholly covered is never drawn.
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/render/render_fixture.h"
#include "engine/render/texture.h"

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

}  // namespace
