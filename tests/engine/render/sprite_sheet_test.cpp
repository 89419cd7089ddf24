// Sheets, the sprite library and the scene field, including the broken files a player's copy
// of the game might hold.
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "engine/render/texture.h"
#include "engine/scene/scene_loader.h"
#include "engine/render/render_fixture.h"

namespace {

using testing_support::TempDir;

// Runs the engine on the squares sheet without a render system. The sheet is only written to the
// folder here; each test loads it, or registers it with the library, in its own way.
class SpriteSheets : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    // The library outlives a single test, so it is emptied before and after each one to keep
    // sprites from leaking between them.
    eng::SpriteLibrary::Reset();
    content_.Write("project.json", testing_support::kProjectJson);
    testing_support::WriteSquaresSheet(content_);
    StartEngine(content_.path());
  }
  void TearDown() override {
    engine_.reset();
    eng::SpriteLibrary::Reset();
  }
  TempDir content_;
};

TEST_F(SpriteSheets, SidecarGivesRectanglesPivotsAndScale) {
  auto sprites = eng::SpriteSheet::Load(engine().resources(), "squares");
  ASSERT_TRUE(sprites);
  ASSERT_EQ(sprites->size(), 5u);
  const eng::Sprite& green = *(*sprites)[1];
  EXPECT_EQ(green.name, "green");
  EXPECT_EQ(green.x, 10);
  EXPECT_EQ(green.w, 10);
  // The sidecar names no pivot for green, so this checks the default.
  EXPECT_EQ(green.pivot, (eng::Vec2{0.5f, 0.5f}));
  EXPECT_FLOAT_EQ(green.pixelsPerUnit, 10);
  // 10 pixels at 10 pixels a unit make one world unit each way.
  EXPECT_EQ(green.worldSize(), (eng::Vec2{1, 1}));
  // PixelRgba packs red into the top byte and alpha into the lowest. Column 10 + 2 = 12 lies
  // inside the green square, which covers columns 10 to 19.
  EXPECT_EQ(green.texture->PixelRgba(green.x + 2, 5), 0x00ff00ffu);
  EXPECT_EQ((*sprites)[4]->pivot, (eng::Vec2{0, 0.5f}));
}

TEST_F(SpriteSheets, BrokenOrMissingFilesAreLoggedAndTheGameGoesOn) {
  struct Case {
    const char* what;
    const char* json;   // null: no sidecar
    bool writePng;
    bool loads;         // the sheet comes back at all
    size_t sprites;
    const char* logged;
  };
  // A missing or unusable sidecar means no sheet at all, while a missing picture still gives the
  // sprites, only without a texture. Bad entries cost only themselves: in the last case "far" ends
  // at 30 + 40 = 70 in a picture 40 wide, "bad" has text for x and 12 is no object, which leaves
  // "ok". The logged index counts from zero, so "far" is sprite 1.
  const Case cases[] = {
      {"no sidecar", nullptr, true, false, 0, "broken.json: file not found"},
      {"sidecar that is not JSON", "{\"sprites\": [", true, false, 0, "broken.json"},
      {"sidecar without a list", "{\"pixelsPerUnit\": 100}", true, false, 0, "no \"sprites\" list"},
      {"picture missing: sprites without a texture", R"({"sprites": [{"name": "a", "x": 0, "y": 0, "w": 4, "h": 4}]})",
       false, true, 1, "broken.png"},
      {"entries out of the picture or malformed are skipped",
       R"({"sprites": [{"name": "ok", "x": 0, "y": 0, "w": 4, "h": 4}, {"name": "far", "x": 30, "y": 0, "w": 40, "h": 4},
                       {"name": "bad", "x": "left", "y": 0, "w": 4, "h": 4}, 12]})",
       true, true, 1, "sprite 1 \"far\": the rectangle lies outside the 40x10 picture"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Files left by the case before would change this one, and copy_file below throws if its
    // target exists. Removing a file that is not there is no error, so the first round passes too.
    std::filesystem::remove(content_.path() / "broken.json");
    std::filesystem::remove(content_.path() / "broken.png");
    if (c.json) content_.Write("broken.json", c.json);
    if (c.writePng) std::filesystem::copy_file(content_.path() / "squares.png", content_.path() / "broken.png");
    // Cleared just before the load, so a line from an earlier case cannot satisfy the check below.
    eng::Log::ClearMemory();
    auto sprites = eng::SpriteSheet::Load(engine().resources(), "broken");
    EXPECT_EQ(sprites.has_value(), c.loads);
    if (sprites) {
      EXPECT_EQ(sprites->size(), c.sprites);
      if (!c.writePng) {
        EXPECT_EQ((*sprites)[0]->texture, nullptr);
      }
    }
    EXPECT_TRUE(eng::Log::Contains(c.logged));
  }
  // A corrupt picture is one log line naming it, not a crash.
  content_.Write("broken.json", R"({"sprites": [{"name": "a", "x": 0, "y": 0, "w": 4, "h": 4}]})");
  content_.Write("broken.png", "this is no picture");
  eng::Log::ClearMemory();
  auto sprites = eng::SpriteSheet::Load(engine().resources(), "broken");
  ASSERT_TRUE(sprites);
  // Exactly one line: the same damage must not be reported again at another level of the load.
  EXPECT_EQ(eng::Log::Lines().size(), 1u);
  EXPECT_TRUE(eng::Log::Contains("broken.png"));

  // A picture cut short after its header is decoded on a worker: the damage is logged when the
  // pixels are first wanted, and the sprite draws nothing.
  std::ifstream png(content_.path() / "squares.png", std::ios::binary);
  std::string whole((std::istreambuf_iterator<char>(png)), std::istreambuf_iterator<char>());
  // Makes sure the cut really shortens the file. A PNG's signature and header chunk take 8 + 25 =
  // 33 bytes, so the first 60 keep the picture's size but not all of its pixels.
  ASSERT_GT(whole.size(), 60u);
  content_.Write("broken.png", whole.substr(0, 60));
  eng::Log::ClearMemory();
  sprites = eng::SpriteSheet::Load(engine().resources(), "broken");
  ASSERT_TRUE(sprites && !sprites->empty() && (*sprites)[0]->texture);
  // This read is what asks for the pixels, so it has to come before the log checks. A picture that
  // failed to decode reads as 0, transparent black.
  EXPECT_EQ((*sprites)[0]->texture->PixelRgba(1, 1), 0u);
  EXPECT_TRUE(eng::Log::Contains("cannot read the picture")) << "the damage is named";
  EXPECT_TRUE(eng::Log::Contains("broken.png"));
}

TEST_F(SpriteSheets, LibraryLoadsNumberedSheetsOnFirstUseAndStopsAtAGap) {
  testing_support::WriteSquaresSheet(content_, "atlas-0");
  content_.Write("atlas-1.json", R"({"sprites": [{"name": "second", "x": 0, "y": 0, "w": 2, "h": 2}]})");
  std::filesystem::copy_file(content_.path() / "squares.png", content_.path() / "atlas-1.png");
  // There is no atlas-2, so the search ends there and never reaches this sheet, though 3 is well
  // within the limit of 10 given below.
  content_.Write("atlas-3.json", R"({"sprites": [{"name": "unreachable", "x": 0, "y": 0, "w": 2, "h": 2}]})");
  auto& lib = eng::SpriteLibrary::Get();
  lib.AddNumberedSheets("atlas-", 10);
  EXPECT_TRUE(lib.Find("red"));
  EXPECT_TRUE(lib.Find("second"));
  EXPECT_FALSE(lib.Find("unreachable"));
  EXPECT_FALSE(lib.Find("nothing"));
}

TEST_F(SpriteSheets, SceneFieldNamesTheSpriteAndAnUnknownOneIsAContentError) {
  eng::SpriteLibrary::Get().AddSheet("squares");
  // The name is pasted into the JSON text unescaped, so it must not hold quotes or backslashes.
  auto scene = [](const char* sprite) {
    return nlohmann::json::parse(std::string(R"({"scene": "t", "objects": [{"id": "a", "name": "thing", "components": [
      {"type": "SpriteRenderer", "sprite": {"sprite": ")") + sprite + R"("}, "sortingLayer": "Monsters", "order": 4,
       "flipX": true, "color": [1, 0, 0, 0.5]}]}]})");
  };
  auto built = eng::SceneLoader::Build(scene("blue"), "t.json", 1);
  ASSERT_EQ(built.roots.size(), 1u);
  auto* r = built.roots[0]->GetComponent<eng::SpriteRenderer>();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->sprite->name, "blue");
  EXPECT_EQ(r->sortingLayer, "Monsters");
  EXPECT_EQ(r->order, 4);
  EXPECT_TRUE(r->flipX);
  EXPECT_FLOAT_EQ(r->color.a, 0.5f);
  // The test never puts the built object into play, so it hands the root back to the world itself.
  engine().world().DiscardUnborn(built.roots[0]);

  try {
    eng::SceneLoader::Build(scene("nope"), "t.json", 1);
    // FAIL records the failure and returns from the test; the catch below is only for the
    // ContentError that Build must throw.
    FAIL() << "an unknown sprite must not load";
  } catch (const eng::ContentError& e) {
    // The message has to name both the sprite and the scene file, so that an author can find the
    // bad entry.
    EXPECT_NE(std::string(e.what()).find("unknown sprite \"nope\""), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("t.json"), std::string::npos) << e.what();
  }
}

}  // namespace
