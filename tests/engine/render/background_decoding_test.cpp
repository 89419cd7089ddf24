#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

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

}  // namespace
