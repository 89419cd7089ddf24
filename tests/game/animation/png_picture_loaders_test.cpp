// Pictures read from their own PNG files: the rectangle asked for, a picture smaller than it
// shown whole at its own size, the name taken from the sprite the scene shows, names that
// would leave the content folder, missing files, and the interface image variant.
#include <SDL.h>
#include <SDL_image.h>

#include <gtest/gtest.h>

#include "engine/render/sprite_renderer.h"
#include "engine/render/sprite_sheet.h"
#include "engine/render/texture.h"
#include "engine/scene/scene_loader.h"
#include "engine/ui/image.h"
#include "game/animation/png_picture_loaders.h"
#include "support/engine_fixture.h"

namespace {

void WritePng(const std::filesystem::path& file, int w, int h) {
  std::filesystem::create_directories(file.parent_path());
  std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4, 255);
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(rgba.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32);
  ASSERT_EQ(IMG_SavePNG(s, file.string().c_str()), 0);
  SDL_FreeSurface(s);
}

eng::SpriteRef Named(const std::string& name) {
  auto s = std::make_shared<eng::Sprite>();
  s->name = name;
  return s;
}

class PngLoaders : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    WritePng(dir_.path() / "pics/wide.png", 64, 32);
    WritePng(dir_.path() / "night.png", 40, 20);
    StartEngine(dir_.path());
    eng::SpriteLibrary::Reset();
    eng::SpriteLibrary::Get().Add(Named("night"));
  }
  void TearDown() override {
    eng::SpriteLibrary::Reset();
    EngineTest::TearDown();
  }
  // An object as a scene carries it: the renderer (showing `shown`, if any) and the loader with
  // the given fields, created from a template so the fields are read by name.
  eng::SceneObject* Loader(const std::string& type, const std::string& fields, const std::string& shown = "") {
    const bool image = type == "ImageLoadFromPng";
    std::string show = shown.empty() ? "" : R"(, "sprite": {"sprite": ")" + shown + R"("})";
    std::string host = image ? R"({"type": "Image")" + show + "}" : R"({"type": "SpriteRenderer")" + show + "}";
    std::string loader = R"({"type": ")" + type + "\"" + (fields.empty() ? "" : ", " + fields) + "}";
    dir_.Write("templates/t" + std::to_string(++count_) + ".json",
               R"({"object": {"name": "pic", "components": [)" + host + ", " + loader + "]}}");
    return eng::Instantiate("t" + std::to_string(count_), eng::Vec3(0, 0, 0));
  }
  static eng::SpriteRef Shown(eng::SceneObject* o) {
    if (auto* r = o->GetComponent<eng::SpriteRenderer>()) return r->sprite;
    return o->GetComponent<eng::Image>()->sprite;
  }
  testing_support::TempDir dir_;
  int count_ = 0;
};

TEST_F(PngLoaders, ShowTheRectangleAskedForOrTheWholeSmallerPicture) {
  struct Case {
    const char* fields;
    int w, h, y;
    bool logged;
  } cases[] = {
      // The rectangle counts from the picture's bottom-left corner.
      {R"("nameObject": "pics/wide", "width": 32, "height": 16)", 32, 16, 16, false},
      {R"("nameObject": "pics/wide", "width": 64, "height": 32)", 64, 32, 0, false},
      // The defaults ask for 1024 × 1024: the picture is smaller, so it is shown at its size.
      {R"("nameObject": "pics/wide")", 64, 32, 0, true},
      {R"("nameObject": "pics/wide", "width": 48, "height": 100)", 48, 32, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    eng::Log::Reset();
    eng::SceneObject* o = Loader("SpriteToSpriteRendererPngLoader", c.fields);
    ASSERT_TRUE(o);
    eng::SpriteRef s = Shown(o);
    ASSERT_TRUE(s);
    ASSERT_TRUE(s->texture);
    EXPECT_EQ(s->name, "pics/wide");
    EXPECT_EQ(s->w, c.w);
    EXPECT_EQ(s->h, c.h);
    EXPECT_EQ(s->x, 0);
    EXPECT_EQ(s->y, c.y);
    EXPECT_EQ(s->pivot, (eng::Vec2{0.5f, 0.5f}));
    EXPECT_FLOAT_EQ(o->transform().localScale().x, 1.65f);
    EXPECT_FLOAT_EQ(o->transform().localScale().y, 1.65f);
    EXPECT_FLOAT_EQ(o->transform().localScale().z, 1.0f);
    EXPECT_EQ(eng::Log::Contains("smaller than the"), c.logged);
  }
}

TEST_F(PngLoaders, AnEmptyNameTakesTheShownSpritesName) {
  for (const char* type : {"SpriteToSpriteRendererPngLoader", "ImageLoadFromPng"}) {
    SCOPED_TRACE(type);
    eng::SceneObject* o = Loader(type, R"("scale": 2, "width": 40, "height": 20)", "night");
    eng::SpriteRef s = Shown(o);
    ASSERT_TRUE(s);
    ASSERT_TRUE(s->texture) << "night.png, read in place of the placeholder";
    EXPECT_EQ(s->texture->width(), 40);
    EXPECT_EQ(s->name, "night");
    EXPECT_FLOAT_EQ(o->transform().localScale().x, 2.0f);
  }
}

TEST_F(PngLoaders, UnsafeOrMissingFilesLeaveNoSprite) {
  for (const char* name : {"../night", "/etc/passwd", "pics/none"}) {
    SCOPED_TRACE(name);
    eng::Log::Reset();
    eng::SceneObject* o = Loader("SpriteToSpriteRendererPngLoader", std::string(R"("nameObject": ")") + name + "\"", "night");
    EXPECT_FALSE(Shown(o)) << "the placeholder does not stay";
    EXPECT_FALSE(eng::Log::Lines().empty()) << "a line says why";
  }
}

}  // namespace
