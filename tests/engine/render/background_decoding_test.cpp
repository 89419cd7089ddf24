#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include <SDL.h>

#include "engine/render/render_fixture.h"
#include "engine/render/texture.h"
#include "engine/resources/resources.h"

namespace {

int ThreadsOfThisProcess() {
  int n = 0;
  for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task")) ++n;
  return n;
}

// The level tools fork a booted game for each try; a decoding worker still running then can hold
// the allocator's lock in the child, which waits on it for ever.
TEST(BackgroundDecoding, FinishingTheWorkLeavesOnlyTheCallersThreadAndAChildCanAllocate) {
  testing_support::TempDir dir;
  const int side = 1024;
  std::vector<uint8_t> px(static_cast<size_t>(side) * side * 4, 200);
  for (int i = 0; i < 4; ++i) testing_support::WritePng(dir.path() / ("sheet" + std::to_string(i) + ".png"), side, side, px);
  ASSERT_EQ(ThreadsOfThisProcess(), 1);

  eng::Resources resources;
  resources.SetRoot(dir.path());
  std::vector<std::shared_ptr<eng::Texture>> sheets;
  for (int i = 0; i < 4; ++i) sheets.push_back(eng::Texture::Shared(resources, "sheet" + std::to_string(i) + ".png"));
  resources.FinishBackgroundWork();
  EXPECT_EQ(ThreadsOfThisProcess(), 1) << "a decoding worker outlived FinishBackgroundWork";

  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::vector<std::string> lots(1000, std::string(5000, 'x'));
    _exit(lots.size() == 1000 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  for (auto& s : sheets) EXPECT_EQ(s->PixelRgba(3, 3) >> 24, 200u);
}

// A picture read from a file lets its own copy go once the renderer holds one, and reads the file
// again whenever the pixels are wanted after that: by the test of a pixel, by a new renderer, or
// for a low device's 16 bits.
TEST(BackgroundDecoding, APictureFromAFileKeepsOnlyTheRenderersCopyAndReadsTheFileAgainWhenWanted) {
  testing_support::TempDir dir;
  std::vector<uint8_t> px(8 * 4 * 4, 0);
  for (size_t i = 0; i < px.size(); i += 4) px[i] = 10, px[i + 1] = 200, px[i + 2] = 30, px[i + 3] = 255;
  testing_support::WritePng(dir.path() / "p.png", 8, 4, px);
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  for (bool low : {false, true}) {
    auto t = eng::Texture::FromPngFile(dir.path() / "p.png", low);
    ASSERT_TRUE(t);
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
    ASSERT_TRUE(renderer) << SDL_GetError();
    eng::Texture::RendererCreated(renderer);
    ASSERT_TRUE(t->ForRenderer(renderer));
    EXPECT_FALSE(t->pixelsInMemory()) << "low " << low << ": the renderer's copy is enough";
    EXPECT_TRUE(t->ForRenderer(renderer)) << "drawn again without the file";
    EXPECT_FALSE(t->pixelsInMemory());
    const uint32_t v = t->PixelRgba(2, 1);
    EXPECT_NEAR(static_cast<int>(v >> 24), 10, 9) << "low " << low << ": read again from the file";
    EXPECT_NEAR(static_cast<int>((v >> 16) & 0xff), 200, 9) << "low " << low;
    EXPECT_NEAR(static_cast<int>((v >> 8) & 0xff), 30, 9) << "low " << low;
    EXPECT_EQ(v & 0xff, 0xffu);
    eng::Texture::RendererDestroyed(renderer);
    SDL_DestroyRenderer(renderer);
    SDL_Renderer* next = SDL_CreateSoftwareRenderer(target);
    eng::Texture::RendererCreated(next);
    EXPECT_TRUE(t->ForRenderer(next)) << "a new renderer gets the picture again";
    // Pixels replaced in code are not the file's any more: they stay.
    std::vector<uint8_t> red(8 * 4 * 4, 255);
    for (size_t i = 0; i < red.size(); i += 4) red[i + 1] = red[i + 2] = 0;
    t->Update(red.data());
    ASSERT_TRUE(t->ForRenderer(next));
    EXPECT_TRUE(t->pixelsInMemory());
    EXPECT_EQ(t->PixelRgba(0, 0), 0xff0000ffu);
    eng::Texture::RendererDestroyed(next);
    SDL_DestroyRenderer(next);
    SDL_FreeSurface(target);
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
