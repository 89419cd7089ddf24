// The content build as a whole: what it makes from the fixture content, and that an edit
// rebuilds only what depends on it.
#include <filesystem>
#include <fstream>
#include <map>

#include <gtest/gtest.h>

#include "support/engine_fixture.h"
#include "tools/anim/clip_text.h"
#include "tools/assets/atlas.h"
#include "tools/assets/content_build.h"
#include "tools/assets/file_util.h"
#include "tools/assets/manifest.h"
#include "tools/tool_registry.h"

namespace fs = std::filesystem;

namespace {

// Tests build from a copy of this folder, so their edits never reach the fixture itself.
const fs::path kFixture = fs::path(TC_SOURCE_DIR) / "tests/tools/fixtures/content";

// Maps each built file, cache files included, to its write time, keyed by its path under the
// output folder. The manifest is left out, so rewriting it does not count as a change.
std::map<std::string, fs::file_time_type> Stamps(const fs::path& out) {
  std::map<std::string, fs::file_time_type> stamps;
  for (const auto& e : fs::recursive_directory_iterator(out))
    if (e.is_regular_file() && e.path().filename() != tools::BuildManifest::kFileName)
      stamps[tools::RelativeName(e.path(), out)] = e.last_write_time();
  return stamps;
}

// Lists files that are new or have a different time, then deleted ones marked with "-". Any
// difference in time counts, not just a newer one. Deleted names come after the others, so callers
// sort before comparing.
std::vector<std::string> Changed(const std::map<std::string, fs::file_time_type>& before,
                                 const std::map<std::string, fs::file_time_type>& after) {
  std::vector<std::string> changed;
  for (const auto& [name, t] : after) {
    auto it = before.find(name);
    if (it == before.end() || it->second != t) changed.push_back(name);
  }
  for (const auto& [name, t] : before)
    if (!after.count(name)) changed.push_back("-" + name);
  return changed;
}

// Gives each test its own copy of the fixture sources and an output folder beside it, so tests can
// edit sources and rebuild without affecting each other.
class ContentBuild : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::copy(kFixture, dir_.path() / "src", fs::copy_options::recursive);
    options_.source = dir_.path() / "src";
    options_.out = dir_.path() / "out";
    options_.threads = 2;
  }
  // Turns each build error into a test failure but still returns the summary. Calling it therefore
  // also asserts a build without errors; the test for content mistakes calls BuildContent directly
  // instead.
  tools::BuildSummary Build() {
    auto s = tools::BuildContent(options_);
    for (const auto& e : s.errors) ADD_FAILURE() << e;
    return s;
  }
  testing_support::TempDir dir_;
  tools::BuildOptions options_;
};

TEST_F(ContentBuild, MakesSheetsClipsSoundsMusicBackgroundsAndCopiesData) {
  Build();
  const fs::path out = options_.out;
  for (const char* f : {"atlasHD-0.png", "atlasSD-0.png", "movieClips/lamp", "sounds/click.wav", "sounds/voiceHigh.wav",
                        "sounds/hum.wav", "music/ditty.ogg", "backs/night1.png", "backsLow/night1.png",
                        "scenes/demo.json"})
    EXPECT_TRUE(fs::exists(out / f)) << f;
  EXPECT_FALSE(fs::exists(out / "sounds/_voice.wav"));  // a base others extend is not a sound

  auto hd = tools::ReadAtlasJson(out / "atlasHD-0.json");
  auto sd = tools::ReadAtlasJson(out / "atlasSD-0.json");
  ASSERT_TRUE(hd && sd);
  EXPECT_EQ(hd->pixelsPerUnit, 200);
  EXPECT_EQ(sd->pixelsPerUnit, 100);
  std::vector<std::string> names;
  for (const auto& s : hd->sprites) names.push_back(s.name);
  // The index checks further down use this order: 0 is hud_pause, 1 is hud_replay and 2 is lamp_0.
  EXPECT_EQ(names, (std::vector<std::string>{"hud_pause", "hud_replay", "lamp_0", "lamp_1", "lamp_2_bloodPart",
                                             "rock_staticMovieClip"}));
  // Every sprite name has an underscore: the game groups sprites by the text before it.
  for (const auto& n : names) EXPECT_NE(n.find('_'), std::string::npos);

  // Interface sprites come with their own scale and slice borders (halved for SD), clip parts not.
  auto sideHd = nlohmann::json::parse(*tools::ReadFileBytes(out / "atlasHD-0.json"));
  auto sideSd = nlohmann::json::parse(*tools::ReadFileBytes(out / "atlasSD-0.json"));
  EXPECT_EQ(sideHd["sprites"][0]["name"], "hud_pause");
  EXPECT_EQ(sideHd["sprites"][0]["pixelsPerUnit"], 150);
  EXPECT_EQ(sideHd["sprites"][0]["border"], nlohmann::json({20, 20, 20, 24}));
  EXPECT_EQ(sideSd["sprites"][0]["pixelsPerUnit"], 75);
  EXPECT_EQ(sideSd["sprites"][0]["border"], nlohmann::json({10, 10, 10, 12}));
  EXPECT_FALSE(sideHd["sprites"][1].contains("border"));
  EXPECT_FALSE(sideHd["sprites"][2].contains("pixelsPerUnit"));  // lamp_0 keeps the sheet's 200

  auto text = tools::ReadFileBytes(out / "movieClips/lamp");
  ASSERT_TRUE(text);
  tools::ClipText clip;
  // Both calls return an error on failure, so false is success. The first fills the clip that the
  // second validates.
  EXPECT_FALSE(tools::ReadClipForTools(*text, clip));
  EXPECT_FALSE(tools::ValidateClip(clip));
}

TEST_F(ContentBuild, AnEditRebuildsOnlyWhatDependsOnIt) {
  Build();
  auto before = Stamps(options_.out);
  auto second = Build();
  // The count is the build's own account; the unchanged write times confirm it from the files on
  // disk.
  EXPECT_EQ(second.rebuilt, 0);
  EXPECT_TRUE(Changed(before, Stamps(options_.out)).empty());

  // Recolour the lamp's bulb: that sprite and the sheets change, nothing else.
  fs::path svg = options_.source / "art/lamp/lamp.svg";
  std::string art = *tools::ReadFileBytes(svg);
  // If the colour is no longer in the drawing, find returns npos and replace throws, so the test
  // cannot go on with an unedited file.
  art.replace(art.find("#ffd84a"), 7, "#ff9a2e");
  // The temporary stream closes at the end of the statement, so the new bytes are in the file
  // before the build reads it.
  std::ofstream(svg, std::ios::binary) << art;
  Build();
  auto changed = Changed(before, Stamps(options_.out));
  std::sort(changed.begin(), changed.end());
  // Only lamp_1 is drawn again, once for each resolution. The atlas JSON files are missing from
  // the list because a new colour leaves sprite names, sizes and positions as they were.
  EXPECT_EQ(changed, (std::vector<std::string>{".cache/art~lamp~lamp.svg/hd-lamp_1.png",
                                               ".cache/art~lamp~lamp.svg/sd-lamp_1.png", "atlasHD-0.png",
                                               "atlasSD-0.png"}));

  // A sound's base changes: the sound that extends it is made again. A removed source takes its
  // output with it.
  before = Stamps(options_.out);
  std::ofstream(options_.source / "sfx/_voice.json")
      << R"({"layers": [{"osc": "square", "freq": 300, "duration": 0.2, "filter": {"type": "formant", "vowel": "o"}}]})";
  fs::remove(options_.source / "sfx/click.json");
  Build();
  changed = Changed(before, Stamps(options_.out));
  std::sort(changed.begin(), changed.end());
  // The base sound has no output of its own, so its edit shows only through voiceHigh. The deleted
  // file comes first because "-" sorts before letters.
  EXPECT_EQ(changed, (std::vector<std::string>{"-sounds/click.wav", "sounds/voiceHigh.wav"}));
}

TEST_F(ContentBuild, AnEditedSceneReachesTheBuildEvenWhenItsTimeIsNotNewer) {
  Build();
  // An edit in the same clock tick as the copy, or a file restored with an old time, must not
  // leave the old scene in the build.
  fs::path scene = options_.source / "scenes/demo.json";
  fs::path copy = options_.out / "scenes/demo.json";
  const auto copiedAt = fs::last_write_time(copy);
  std::string text = *tools::ReadFileBytes(scene);
  // Inserting a key with its trailing comma straight after the first brace keeps the JSON valid,
  // as the object already has other members.
  text.insert(text.find('{') + 1, "\"edited\": true, ");
  std::ofstream(scene, std::ios::binary) << text;
  // Set after the write, which would otherwise stamp the file with the current time. The source is
  // now five seconds older than its copy, so a build that only looked for newer sources would keep
  // the old scene.
  fs::last_write_time(scene, copiedAt - std::chrono::seconds(5));
  Build();
  EXPECT_EQ(*tools::ReadFileBytes(copy), text);
}

TEST_F(ContentBuild, ContentMistakesFailTheBuildNamingTheFile) {
  struct Case {
    std::string file, text, what;
  } cases[] = {
      {"anim/lamp.json", R"({"clip": "lamp", "parts": [0, 7], "sequences": {"parts": {"frames": 1}, "first": {"frames": 1}}})",
       "anim/lamp.json: part 7 has no sprite: art/lamp/lamp.svg needs a group id=\"part-7\""},
      {"anim/ghost.json", R"({"clip": "ghost", "parts": [0], "sequences": {"parts": {"frames": 1}, "first": {"frames": 1}}})",
       "anim/ghost.json: no art for this clip"},
      {"art/bad_name/bad_name.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>",
       "art/bad_name: a clip name holds no underscore"},
      {"sfx/Loud Bang.json", R"({"layers": []})", "sfx/Loud Bang.json: sound and music names are lowerCamelCase"},
      {"sfx/broken.json", R"({"layers": [{"osc": "kazoo", "duration": 1}]})", "unknown \"osc\" \"kazoo\""},
  };
  for (const auto& c : cases) {
    // Each case gets fresh sources and output, so one mistake cannot show up among the errors of
    // the next.
    testing_support::TempDir dir;
    fs::copy(kFixture, dir.path() / "src", fs::copy_options::recursive);
    // The bad_name case needs a folder the fixture lacks; for folders that exist this does
    // nothing.
    fs::create_directories((dir.path() / "src" / c.file).parent_path());
    std::ofstream(dir.path() / "src" / c.file) << c.text;
    auto s = tools::BuildContent({dir.path() / "src", dir.path() / "out", 2, true});
    ASSERT_FALSE(s.ok()) << c.file;
    bool found = false;
    // Any of the errors may match, so the test does not depend on the order in which the build
    // reports them.
    for (const auto& e : s.errors) found = found || e.find(c.what) != std::string::npos;
    EXPECT_TRUE(found) << "wanted \"" << c.what << "\", got \"" << s.errors[0] << "\"";
  }
}

TEST_F(ContentBuild, AnimCheckReportsTheFileAndPlaceOfTheFirstError) {
  Build();
  fs::path good = options_.out / "movieClips/lamp";
  fs::path bad = dir_.path() / "broken";
  // Frames and parts count from 0. The parts and first sequences are well formed, and so is frame
  // 0 of idle; the bad y sits in its second frame, hence "frame 1 part 0".
  std::ofstream(bad) << "parts*1*1#0@first*1*1#0@idle*2*1#0$0$0$0$1$1$1*1#0$0$zero$0$1$1$1";
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_EQ(tools::Dispatch({"anim", "check", good.string()}), 0);
  EXPECT_EQ(tools::Dispatch({"anim", "check", good.string(), bad.string()}), 1);
  // Fetching the text ends the capture of standard output; the content itself is not checked.
  testing::internal::GetCapturedStdout();
  std::string err = testing::internal::GetCapturedStderr();
  // The exact match covers both runs, so the good file must write nothing to standard error,
  // either alone or next to the broken one.
  EXPECT_EQ(err, bad.string() + ": sequence \"idle\" frame 1 part 0: y \"zero\" is not a number\n");
}

}  // namespace
