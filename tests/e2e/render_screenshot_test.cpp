// The real game binary, headless, saves a screenshot of a scene's sprites and interface.
#include <SDL.h>
#include <SDL_image.h>
#include <sys/wait.h>

#include <cstdlib>

#include <gtest/gtest.h>

#include "engine/render/render_fixture.h"

namespace {

using testing_support::Rgb;
using testing_support::TempDir;

// Writes a project, a sprite sheet and a scene into a temporary folder, starts the built game on
// them through the shell, and samples single pixels of the PNG it leaves. The exit status is
// checked first, since a picture means nothing after a failed run. RunGame throws the game's
// output away and gives -1 when the shell did not exit normally, so that case cannot pass for a
// status of 0.
int RunGame(const std::string& args) {
  std::string cmd = std::string(TC_BIN_DIR) + "/tumbo-critters " + args + " >/dev/null 2>&1";
  int status = std::system(cmd.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(RenderScreenshot, HeadlessRunSavesTheSceneInDrawingOrder) {
  TempDir dir;
  dir.Write("content/project.json", testing_support::kProjectJson);
  // Named as the game's standard sheets are, so the scene finds its sprites without being told.
  TempDir sheet;
  testing_support::WriteSquaresSheet(sheet, "atlasSD-0");
  std::filesystem::copy(sheet.path(), dir.path() / "content", std::filesystem::copy_options::recursive);
  // Red shares x 0.25 with green and x -0.25 with blue, so one pixel in each overlap tells which
  // sprite was drawn last.
  auto scene = dir.Write("scene.json", R"({"scene": "shot", "objects": [
    {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10],
     "components": [{"type": "Camera", "orthographicSize": 5, "backgroundColor": "#000000"}]},
    {"name": "under", "position": [0.5, 0],
     "components": [{"type": "SpriteRenderer", "sprite": {"sprite": "green"}, "sortingLayer": "Default", "order": 100}]},
    {"name": "monster", "position": [0, 0],
     "components": [{"type": "SpriteRenderer", "sprite": {"sprite": "red"}, "sortingLayer": "Monsters"}]},
    {"name": "later monster", "position": [-0.5, 0],
     "components": [{"type": "SpriteRenderer", "sprite": {"sprite": "blue"}, "sortingLayer": "Monsters"}]},
    {"name": "HUD", "components": [{"type": "Canvas"}], "children": [
      {"name": "panel", "components": [
        {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1],
         "anchoredPosition": [20, -20], "sizeDelta": [100, 50]},
        {"type": "Image", "color": "#ffff00"}]}]}]})");
  auto d = dir.path();
  auto shot = d / "out" / "shot.png";
  // The picture is asked for at 1 second; at 60 frames a second that is frame 60, so 70 frames
  // leave a few to spare.
  int rc = RunGame("--headless --content " + (d / "content").string() + " --data-dir " + (d / "data").string() +
                   " --scene-file " + scene.string() + " --screenshot-at 1:" + shot.string() + " --frames 70");
  ASSERT_EQ(rc, 0);
  SDL_Surface* loaded = IMG_Load(shot.string().c_str());
  ASSERT_NE(loaded, nullptr) << "no screenshot at " << shot;
  // RGBA32 puts the bytes in memory as R, G, B, A on any machine, which the pixel reads below
  // count on.
  SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  // The sampling below has this size built in: orthographic size 5 shows 10 units of height, and
  // 720 / 10 = 72.
  ASSERT_EQ(s->w, 1280);
  ASSERT_EQ(s->h, 720);
  auto at = [&](float wx, float wy) {
    // 72 pixels a world unit, the origin in the middle.
    int x = static_cast<int>(640 + wx * 72), y = static_cast<int>(360 - wy * 72);
    const uint8_t* p = static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4;
    return Rgb{p[0], p[1], p[2]};
  };
  EXPECT_EQ(at(0.25f, 0), (Rgb{255, 0, 0})) << "a higher sorting layer beats a higher order";
  EXPECT_EQ(at(0.75f, 0), (Rgb{0, 255, 0}));
  EXPECT_EQ(at(-0.25f, 0), (Rgb{0, 0, 255})) << "the later of two equals is on top";
  EXPECT_EQ(at(0, 2), (Rgb{0, 0, 0}));
  // The panel's middle: 20 + 100 / 2 = 70 across and 20 + 50 / 2 = 45 down.
  const uint8_t* hud = static_cast<uint8_t*>(s->pixels) + 45 * s->pitch + 70 * 4;
  EXPECT_EQ((Rgb{hud[0], hud[1], hud[2]}), (Rgb{255, 255, 0})) << "the interface is drawn over the world";
  SDL_FreeSurface(s);
}

}  // namespace
