/*
 * Gives render tests a small world whose drawn pixels can be checked by colour. SetUp writes the
 * project file and the sheet to a temporary folder, starts the engine on it, loads the sheet and
 * adds the render system. A test then makes a camera and sprites, calls Grab to copy the frame
 * into frame_, and reads colours from that copy. The copy does not follow later changes, so Grab
 * has to run again after each one.
 */
#pragma once
// A headless engine with a content folder holding the project's sorting layers and a tiny
// sprite sheet of solid squares, plus an offscreen renderer whose frames the test reads back.
#include <SDL.h>
#include <SDL_image.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/sprite_sheet.h"
#include "support/engine_fixture.h"

namespace testing_support {

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const Rgb& c) {
  return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}
// The tolerance holds for each channel on its own: 134, 64, 0 is near 128, 64, 0, while 135, 64, 0
// is not.
inline bool Near(Rgb a, Rgb b, int tolerance = 6) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// Writes an RGBA picture as a PNG.
inline void WritePng(const std::filesystem::path& file, int w, int h, const std::vector<uint8_t>& rgba) {
  std::filesystem::create_directories(file.parent_path());
  // The surface borrows the vector's bytes, w * 4 to a row, so rgba must hold w * h * 4 of them;
  // freeing the surface leaves them to the vector.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba.data()), w, h, 32, w * 4,
                                                      SDL_PIXELFORMAT_RGBA32);
  IMG_SavePNG(s, file.string().c_str());
  SDL_FreeSurface(s);
}

// "squares": four 10x10 squares side by side, red, green, blue and white, 10 pixels a unit, so
// each sprite is one world unit square with its pivot in the middle.
inline void WriteSquaresSheet(const TempDir& dir, const std::string& name = "squares") {
  const int w = 40, h = 10;
  std::vector<uint8_t> px(w * h * 4);
  const uint8_t colours[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint8_t* c = colours[x / 10];
      uint8_t* p = &px[(y * w + x) * 4];
      p[0] = c[0], p[1] = c[1], p[2] = c[2], p[3] = 255;
    }
  WritePng(dir.path() / (name + ".png"), w, h, px);
  // Green, blue and white give no pivot and so rest on the loader's default, the middle. leftPivot
  // reuses the red rectangle.
  dir.Write(name + ".json", R"({"pixelsPerUnit": 10, "sprites": [
    {"name": "red", "x": 0, "y": 0, "w": 10, "h": 10, "pivotX": 0.5, "pivotY": 0.5},
    {"name": "green", "x": 10, "y": 0, "w": 10, "h": 10},
    {"name": "blue", "x": 20, "y": 0, "w": 10, "h": 10},
    {"name": "white", "x": 30, "y": 0, "w": 10, "h": 10},
    {"name": "leftPivot", "x": 0, "y": 0, "w": 10, "h": 10, "pivotX": 0, "pivotY": 0.5}]})");
}

// The sorting layers run from back to front: Moon lies lowest and Cannon ends up on top.
inline const char* kProjectJson = R"({
  "tags": ["Untagged", "MainCamera"],
  "layers": ["Default", "UI"],
  "sortingLayers": ["Moon", "Default", "Monsters", "Cannon"],
  "scenes": ["_init"]})";

class RenderTest : public EngineTest {
 protected:
  void SetUp() override {
    eng::SpriteLibrary::Reset();
    content_.Write("project.json", kProjectJson);
    WriteSquaresSheet(content_);
    StartEngine(content_.path());
    Screen(320, 180);
    ASSERT_TRUE(eng::SpriteLibrary::Get().AddSheet("squares"));
    render_ = &engine().AddSystem(std::make_unique<eng::RenderSystem>());
    ASSERT_TRUE(render_->ready());
  }
  void TearDown() override {
    engine_.reset();
    eng::SpriteLibrary::Reset();
  }

  void Screen(int w, int h) {
    engine().screen().width = w;
    engine().screen().height = h;
  }

  // A camera at the origin showing 10 units of height, over a black background.
  eng::Camera* MakeCamera(float size = 5) {
    eng::SceneObject* o = eng::SceneObject::Create("Main Camera");
    o->SetTag("MainCamera");
    auto* cam = o->AddComponent<eng::Camera>();
    // This is half the visible height: 5 on the 180-pixel screen makes 18 pixels a unit.
    cam->orthographicSize = size;
    cam->backgroundColor = eng::Color::Black();
    return cam;
  }

  eng::SpriteRenderer* MakeSprite(const std::string& sprite, eng::Vec2 at, std::string layer = "Default", int order = 0,
                                  eng::SceneObject* parent = nullptr) {
    eng::SceneObject* o = eng::SceneObject::Create(sprite, parent);
    o->transform().SetLocalPosition({at.x, at.y, 0});
    auto* r = o->AddComponent<eng::SpriteRenderer>();
    r->sprite = eng::SpriteLibrary::Get().Find(sprite);
    r->sortingLayer = std::move(layer);
    r->order = order;
    return r;
  }

  // A failed ASSERT leaves only Grab itself, so the calling test runs on with whatever frame_
  // holds.
  void Grab() { ASSERT_TRUE(render_->ReadFrame(frame_, width_, height_)); }
  Rgb Pixel(int x, int y) const {
    // Rows follow each other at four bytes a pixel: in a 320-wide frame, pixel 160, 90 starts at
    // byte (90 * 320 + 160) * 4 = 115840.
    const uint8_t* p = &frame_[(static_cast<size_t>(y) * width_ + x) * 4];
    return {p[0], p[1], p[2]};
  }
  Rgb PixelAt(eng::Vec2 screen) const { return Pixel(static_cast<int>(screen.x), static_cast<int>(screen.y)); }
  // Goes through the main camera, so MakeCamera has to come first.
  Rgb WorldPixel(eng::Vec2 world) const { return PixelAt(eng::Camera::main()->WorldToScreen(world)); }

  static constexpr Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255}, kBlack{0, 0, 0};

  TempDir content_;
  // Owned by the engine, so it dangles once TearDown resets engine_.
  eng::RenderSystem* render_ = nullptr;
  std::vector<uint8_t> frame_;
  int width_ = 0, height_ = 0;
};

}  // namespace testing_support
