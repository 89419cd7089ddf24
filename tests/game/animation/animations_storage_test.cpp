/*
 * Exercises the static store that holds parsed clips by name and sprites by group. Clips arrive
 * from files through InitAnimations or from text through InitAnimation, and the first attempt for
 * a name settles it until ClearAnimations. Sprites arrive singly through AddSprite or by numbered
 * sheets through InitSpritesArray, and FindInSprites looks them up by name and group. Because the
 * store outlives a single test, the fixture resets it before starting the engine and again on
 * teardown.
 */
#include "game/animation/animations_storage.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "engine/base/log.h"
#include "engine/render/sprite.h"
#include "support/engine_fixture.h"

namespace game {
namespace {

const char* const kLamp = "parts*1*1#0$0$0$0$1$1$1@first*1*1#0$0$0$0$1$1$1";

class AnimationsStorageTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    AnimationsStorage::Reset();
    StartEngine(dir_.path());
  }
  void TearDown() override {
    AnimationsStorage::Reset();
    EngineTest::TearDown();
  }
  void WriteClip(const std::string& name, const std::string& text) { dir_.Write("movieClips/" + name, text); }
  // A sheet sidecar without its picture: its sprites load (they draw nothing), which is all the
  // store needs.
  void WriteSheet(const std::string& sheet, const std::vector<std::string>& names) {
    nlohmann::json sprites = nlohmann::json::array();
    int x = 0;
    // `x` counts up with the position in `names`, so a test can tell from it which entry a sprite
    // came from: the third name of a sheet gets x 2.
    for (const auto& n : names) sprites.push_back({{"name", n}, {"x", x++}, {"y", 0}, {"w", 1}, {"h", 1}});
    dir_.Write(sheet + ".json", nlohmann::json{{"sprites", sprites}}.dump());
  }
  static eng::SpriteRef SpriteNamed(const std::string& name) {
    auto s = std::make_shared<eng::Sprite>();
    s->name = name;
    return s;
  }

  testing_support::TempDir dir_;
};

TEST_F(AnimationsStorageTest, AClipIsReadOnceWhicheverWayItIsAskedFor) {
  WriteClip("lamp", kLamp);
  ASSERT_TRUE(AnimationsStorage::InitAnimations("lamp"));
  auto first = AnimationsStorage::FindMovieClip("lamp");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->_sequences.size(), 2u);

  // A changed file is not read again, and a text given by name is not parsed again.
  WriteClip("lamp", "other*0");
  EXPECT_TRUE(AnimationsStorage::InitAnimations("lamp"));
  EXPECT_TRUE(AnimationsStorage::InitAnimation("lamp", "other*0"));
  // Equality with `first` asks for the very same clip object, so neither call above may have
  // replaced it.
  EXPECT_EQ(AnimationsStorage::FindMovieClip("lamp"), first);

  // The reverse: a text parsed first, the file never read.
  EXPECT_TRUE(AnimationsStorage::InitAnimation("bulb", "glow*0"));
  // This text has no `*` and so no frame count; parsing it would fail. The true result on the next
  // line therefore shows that the file was left alone.
  WriteClip("bulb", "broken");
  EXPECT_TRUE(AnimationsStorage::InitAnimations("bulb"));
  EXPECT_EQ(AnimationsStorage::FindMovieClip("bulb")->_sequences.count("glow"), 1u);
  // Each name is listed once, in the order of first loading, whether it came from a file or from
  // text.
  EXPECT_EQ(AnimationsStorage::_loadedAnimations, (std::vector<std::string>{"lamp", "bulb"}));
}

TEST_F(AnimationsStorageTest, ABrokenClipIsLoggedWithItsPlaceAndLeavesNothingBehind) {
  // `parts` is valid and the `x` sits in the rotation field of `first`, so the clip fails after a
  // good sequence. The empty store below shows that no partial clip is kept.
  WriteClip("lamp", "parts*1*1#0@first*1*1#0$0$0$x$1$1$1");
  EXPECT_FALSE(AnimationsStorage::InitAnimations("lamp"));
  EXPECT_TRUE(eng::Log::Contains("movie clip \"lamp\", sequence \"first\" (#1), frame 0, part 0, rotation"));
  EXPECT_TRUE(AnimationsStorage::getMovieClips().empty());
  // True for a failed clip as well: the name counts as tried, even though there is no clip to
  // find.
  EXPECT_TRUE(AnimationsStorage::IsLoaded("lamp"));

  // Not read again: a repaired file waits for the next start of the game.
  WriteClip("lamp", kLamp);
  // Drops the line left by the first failure, so the last check can only find one from a second
  // parse.
  eng::Log::ClearMemory();
  EXPECT_FALSE(AnimationsStorage::InitAnimations("lamp"));
  EXPECT_FALSE(AnimationsStorage::FindMovieClip("lamp"));
  EXPECT_FALSE(eng::Log::Contains("rotation"));
}

TEST_F(AnimationsStorageTest, MissingAndUnsafeClipNamesAreErrors) {
  EXPECT_FALSE(AnimationsStorage::InitAnimations("nothere"));
  EXPECT_TRUE(eng::Log::Contains("movie clip \"nothere\": the clip file movieClips/nothere is missing"));
  // The file does exist, one level above movieClips, so the name is what gets refused and not an
  // absent file.
  dir_.Write("secret", kLamp);
  EXPECT_FALSE(AnimationsStorage::InitAnimations("../secret"));
  EXPECT_TRUE(AnimationsStorage::getMovieClips().empty());
}

TEST_F(AnimationsStorageTest, ClearAnimationsForgetsClipsSoTheyAreReadAgain) {
  WriteClip("lamp", kLamp);
  ASSERT_TRUE(AnimationsStorage::InitAnimations("lamp"));
  auto held = AnimationsStorage::FindMovieClip("lamp");
  AnimationsStorage::ClearAnimations();
  EXPECT_TRUE(AnimationsStorage::getMovieClips().empty());
  EXPECT_TRUE(AnimationsStorage::_loadedAnimations.empty());
  EXPECT_EQ(held->_sequences.size(), 2u);  // a clip still playing keeps its data
  WriteClip("lamp", "other*0");
  ASSERT_TRUE(AnimationsStorage::InitAnimations("lamp"));
  EXPECT_EQ(AnimationsStorage::FindMovieClip("lamp")->_sequences.count("other"), 1u);
}

TEST_F(AnimationsStorageTest, GroupIsTheNameUpToTheFirstUnderscore) {
  // An underscore in first place gives an empty group, which is distinct from nullopt, the result
  // for a name with no underscore.
  struct Case {
    const char* name;
    std::optional<std::string_view> group;
  } cases[] = {
      {"lamp_3", "lamp"}, {"lamp_3_bloodPart", "lamp"}, {"lamp_staticMovieClip", "lamp"}, {"_x", ""}, {"lamp", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(AnimationsStorage::GetNameGroupSprite(c.name), c.group) << c.name;
}

TEST_F(AnimationsStorageTest, SheetsAreReadInOrderUntilTheFirstMissingOne) {
  // `lamp_1` gets x 1 in this sheet and x 0 in the next, which lets the check below tell whose
  // sprite was kept.
  WriteSheet("atlasHD-0", {"lamp_0", "lamp_1", "bulb_0"});
  WriteSheet("atlasHD-1", {"lamp_1", "stone_staticMovieClip", "nounderscore"});
  // There is no sheet 2, so reading stops there: the result is 2, and this sheet's group never
  // appears.
  WriteSheet("atlasHD-3", {"late_0"});

  EXPECT_EQ(AnimationsStorage::InitSpritesArray("atlasHD"), 2);

  auto& groups = AnimationsStorage::groupedSprites;
  // The groups are lamp, bulb and stone; `nounderscore` belongs to none and is only logged.
  EXPECT_EQ(groups.size(), 3u);
  EXPECT_EQ(groups.count("late"), 0u);
  EXPECT_EQ(groups.at("lamp").size(), 2u);
  // The later sheet's lamp_1 replaced the first sheet's (its rectangle is the second of sheet 1).
  EXPECT_EQ(groups.at("lamp").at("lamp_1")->x, 0);
  EXPECT_EQ(groups.at("lamp").at("lamp_0")->x, 0);
  EXPECT_EQ(groups.at("bulb").at("bulb_0")->x, 2);
  EXPECT_TRUE(eng::Log::Contains("sprite \"nounderscore\" has no underscore"));
}

TEST_F(AnimationsStorageTest, AnEmptySheetEndsTheRun) {
  WriteSheet("atlasHD-0", {});
  WriteSheet("atlasHD-1", {"lamp_0"});
  // Sheet 0 exists but has no sprites, so it is not counted and sheet 1 is not reached.
  EXPECT_EQ(AnimationsStorage::InitSpritesArray("atlasHD"), 0);
  EXPECT_TRUE(AnimationsStorage::groupedSprites.empty());
}

TEST_F(AnimationsStorageTest, LookupsRememberTheLastGroup) {
  for (const char* n : {"lamp_0", "lamp_1", "bulb_0"}) AnimationsStorage::AddSprite(SpriteNamed(n));

  for (const char* n : {"lamp_0", "lamp_1", "lamp_0"}) EXPECT_EQ(AnimationsStorage::FindInSprites(n, "lamp")->name, n);
  // Three finds in one group cost one group lookup: the first finds `lamp`, the other two reuse
  // it.
  EXPECT_EQ(AnimationsStorage::groupLookups(), 1);

  long before = AnimationsStorage::groupLookups();
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(AnimationsStorage::FindInSprites("bulb_0", "bulb")->name, "bulb_0");
    EXPECT_EQ(AnimationsStorage::FindInSprites("lamp_1", "lamp")->name, "lamp_1");
  }
  // `lamp` is still remembered from above, so the calls bulb, lamp, bulb, lamp each change group
  // and each cost a lookup. Remembering two groups would give a smaller number.
  EXPECT_EQ(AnimationsStorage::groupLookups() - before, 4);
}

TEST_F(AnimationsStorageTest, MissingSpritesAndGroupsAreLoggedAndFoundLaterWhenAdded) {
  AnimationsStorage::AddSprite(SpriteNamed("lamp_0"));
  EXPECT_FALSE(AnimationsStorage::FindInSprites("lamp_9", "lamp"));
  EXPECT_TRUE(eng::Log::Contains("sprite \"lamp_9\" is not among the high-resolution sprites of group \"lamp\""));
  // Here the group itself is absent, which has its own message; above, the group existed and only
  // the sprite was missing.
  EXPECT_FALSE(AnimationsStorage::FindInSprites("bulb_0", "bulb"));
  EXPECT_TRUE(eng::Log::Contains("sprite group \"bulb\""));
  // The remembered "no such group" does not outlive the group's arrival.
  AnimationsStorage::AddSprite(SpriteNamed("bulb_0"));
  ASSERT_TRUE(AnimationsStorage::FindInSprites("bulb_0", "bulb"));
}

}  // namespace
}  // namespace game
