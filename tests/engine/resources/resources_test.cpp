/*
 * Checks which resource names are accepted and how long parsed JSON stays cached, using real files
 * in temporary folders.
 */
#include <gtest/gtest.h>

#include "engine/base/log.h"
#include "engine/resources/resources.h"
#include "support/engine_fixture.h"

namespace {

using namespace eng;
using testing_support::TempDir;

TEST(Resources, NamesThatLeaveTheContentFolderAreRefused) {
  TempDir outside;
  outside.Write("secret.txt", "no");
  TempDir root;
  root.Write("scenes/a.json", "{}");
  // Both links sit inside the root but lead out of it, so looking at the name alone would not
  // catch them.
  std::filesystem::create_directory_symlink(outside.path(), root.path() / "link");
  std::filesystem::create_symlink(outside.path() / "secret.txt", root.path() / "scenes/evil.json");
  Resources r;
  r.SetRoot(root.path());
  EXPECT_TRUE(r.LoadText("scenes/a.json"));
  // Staying inside the root is not enough: "scenes/./a.json" and "scenes//a.json" would reach the
  // file that loaded above, yet only its plain spelling is accepted.
  const char* refused[] = {"../secret.txt", "/etc/passwd", "scenes/../../secret.txt", "scenes/./a.json",
                           "link/secret.txt", "scenes/evil.json", "", "scenes//a.json", "scenes\\a.json"};
  for (const char* name : refused) {
    Log::ClearMemory();
    EXPECT_FALSE(r.LoadText(name)) << name;
    EXPECT_TRUE(Log::Contains("refused resource")) << name;
  }
}

TEST(Resources, JsonIsCachedAndUnusedEntriesCanBeDropped) {
  TempDir root;
  root.Write("a.json", R"({"x": 1})");
  Resources r;
  r.SetRoot(root.path());
  auto first = r.LoadJson("a.json");
  ASSERT_TRUE(first);
  root.Write("a.json", R"({"x": 2})");
  EXPECT_EQ((*r.LoadJson("a.json"))["x"], 1);  // from the cache
  EXPECT_EQ(r.UnloadUnused(), 0u);               // still held here
  // An entry counts as unused once no caller holds it; dropping it makes the next load read the
  // disk again and see 2.
  first.reset();
  EXPECT_EQ(r.UnloadUnused(), 1u);
  EXPECT_EQ((*r.LoadJson("a.json"))["x"], 2);
  std::string err;
  EXPECT_FALSE(r.LoadJson("broken.json", &err));
  EXPECT_NE(err.find("broken.json"), std::string::npos);
}

}  // namespace
