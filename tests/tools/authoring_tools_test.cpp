// The designers' authoring tools: `anim object` writes a clip's template that loads and stands
// in the clip's rest pose, and rebuilds only the main child of a template that exists;
// `sprites check` names every part the sprite sheets lack and passes the shipped templates.
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "engine/render/sprite_renderer.h"
#include "engine/render/sprite_sheet.h"
#include "engine/scene/scene_loader.h"
#include "game/animation/animation_movie_clip_controller.h"
#include "game/animation/animations_storage.h"
#include "game/animation/movie_clip_base.h"
#include "game/animation/movie_clip_prop.h"
#include "game/animation/reattach_sprite_for_object.h"
#include "game/animation/static_movie_clip.h"
#include "support/engine_fixture.h"
#include "tools/anim/anim_source.h"
#include "tools/anim/clip_object.h"
#include "tools/sprites/sprites_check.h"
#include "support/tool_runner.h"

namespace fs = std::filesystem;

namespace {

const fs::path kFixture = fs::path(TC_SOURCE_DIR) / "tests/tools/fixtures/content";

std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs a tool command; returns its stdout, and its exit status in `status`.
std::string Tool(const std::string& args, int* status) { return testing_support::RunTool(args, status); }

eng::SpriteRef Named(const std::string& name) {
  auto s = std::make_shared<eng::Sprite>();
  s->name = name;
  return s;
}

// A copy of the fixture's lamp and rock sources to write templates into.
class AnimObject : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    for (const char* f : {"anim/lamp.json", "art/lamp/lamp.svg", "art/rock/rock.svg"})
      src_.Write(f, Read(kFixture / f));
    game::AnimationsStorage::Reset();
    eng::SpriteLibrary::Reset();
    for (const char* s : {"lamp_0", "lamp_1", "lamp_2_bloodPart", "rock_staticMovieClip"})
      eng::SpriteLibrary::Get().Add(Named(s));
  }
  void TearDown() override {
    EngineTest::TearDown();
    eng::SpriteLibrary::Reset();
    game::AnimationsStorage::Reset();
  }
  // The game's clip text of the lamp, where the game looks for it.
  void WriteClipText() {
    tools::AnimExport exported;
    std::vector<std::string> errors;
    ASSERT_TRUE(tools::ExportAnimSource(nlohmann::ordered_json::parse(Read(src_.path() / "anim/lamp.json")),
                                        "anim/lamp.json", exported, errors));
    src_.Write("movieClips/lamp", tools::WriteClipText(exported.text));
  }
  testing_support::TempDir src_;
};

struct Pose {
  eng::Vec3 position, scale;
  float rotation, alpha;
  bool shown;
  int order;
  bool operator==(const Pose&) const = default;
};

Pose PoseOf(eng::SceneObject& part) {
  auto* r = part.GetComponent<eng::SpriteRenderer>();
  eng::Vec3 scale = part.transform().localScale();
  scale.z = 1;  // playback leaves z alone in meaning; the template writes 1
  return {part.transform().localPosition(), scale, part.transform().localRotation(), r->color.a, r->enabled(), r->order};
}

TEST_F(AnimObject, WritesATemplateThatLoadsInTheRestPose) {
  int status = -1;
  std::string out = Tool("anim object lamp --layer Monsters --source " + src_.path().string(), &status);
  ASSERT_EQ(status, 0) << out;
  EXPECT_NE(out.find("3 parts"), std::string::npos) << out;
  ASSERT_TRUE(fs::exists(src_.path() / "templates/lamp.json"));
  WriteClipText();
  StartEngine(src_.path());

  eng::SceneObject* lamp = eng::Instantiate("lamp", eng::Vec3(0, 0, 0));
  ASSERT_TRUE(lamp) << (eng::Log::Lines().empty() ? "" : eng::Log::Lines().back().text);
  auto* prop = lamp->GetComponent<game::MovieClipProp>();
  ASSERT_TRUE(prop);
  EXPECT_EQ(prop->sortingLayerMovieClip, game::SortingLayersMovieClip::Monsters);
  EXPECT_EQ(prop->animationsFil, "movieClips/lamp");
  eng::Transform* main = lamp->transform().Find("lamp");
  ASSERT_TRUE(main);
  EXPECT_EQ(main->localPosition(), (eng::Vec3{0, 0, 0}));
  auto* clip = main->gameObject().GetComponent<game::AnimationMovieClipController>();
  ASSERT_TRUE(clip);
  ASSERT_EQ(main->children().size(), 3u);

  // Frame 0 of "first" lists the stand and the bulb; the glow is hidden, kept where "parts"
  // puts it. Each part shows its sprite (the glow tinted with blood) and records it.
  struct Want {
    const char* id;
    const char* sprite;
    Pose pose;
  } want[] = {
      {"0", "lamp_0", {{0, 0, 0}, {1, 1, 1}, 0, 1, true, 0}},
      {"1", "lamp_1", {{0, 0.42f, 0}, {1, 1, 1}, 0, 1, true, 1}},
      {"2", "lamp_2_bloodPart", {{0, 0.42f, 0}, {1.5f, 1.5f, 1}, 0, 0, false, 2}},
  };
  std::vector<Pose> before;
  for (const Want& w : want) {
    SCOPED_TRACE(w.id);
    eng::Transform* part = main->Find(w.id);
    ASSERT_TRUE(part);
    auto* r = part->gameObject().GetComponent<eng::SpriteRenderer>();
    ASSERT_TRUE(r && r->sprite);
    EXPECT_EQ(r->sprite->name, w.sprite);
    EXPECT_EQ(r->sortingLayer, "Monsters");
    auto* reattach = part->gameObject().GetComponent<game::ReattachSpriteForObject>();
    ASSERT_TRUE(reattach);
    EXPECT_EQ(reattach->nameSprite, w.sprite);
    EXPECT_EQ(reattach->nameGroup, "lamp");
    EXPECT_EQ(PoseOf(part->gameObject()), w.pose);
    before.push_back(PoseOf(part->gameObject()));
  }

  // The clip itself showing that frame moves nothing.
  ASSERT_TRUE(clip->Init(0, false));
  ASSERT_TRUE(clip->SetConcreteFrame("first", 0));
  for (size_t i = 0; i < before.size(); ++i)
    EXPECT_EQ(PoseOf(main->Find(want[i].id)->gameObject()), before[i]) << "part " << want[i].id;
}

TEST_F(AnimObject, RebuildsOnlyTheMainChildOfATemplateThatExists) {
  // A designer's template: an actor, a sound child, a controller setting and an old part.
  src_.Write("templates/props/lamp.json", R"({"object": {"id": "lamp", "name": "lamp",
    "components": [{"type": "MovieClipBase", "lives": 40}, {"type": "MovieClipProp", "sortingLayerMovieClip": "Blobs"}],
    "children": [
      {"name": "hum", "components": [{"type": "SoundSource"}]},
      {"name": "lamp", "components": [{"type": "AnimationMovieClipController", "spriteOrderForAnimation": 20}],
       "children": [{"name": "7", "components": [{"type": "SpriteRenderer"}]}]}]}})");
  tools::ClipObjectOptions o;
  o.source = src_.path();
  o.clip = "lamp";
  o.templateName = "props/lamp";
  tools::ClipObjectResult r;
  std::vector<std::string> errors;
  ASSERT_TRUE(tools::BuildClipObject(o, r, errors)) << errors.front();
  EXPECT_TRUE(r.rebuilt);
  EXPECT_EQ(r.parts, 3);
  EXPECT_EQ(r.file, src_.path() / "templates/props/lamp.json");
  const auto& root = r.object["object"];
  EXPECT_EQ(root["components"][0]["lives"], 40);
  EXPECT_EQ(root["components"][1]["sortingLayerMovieClip"], "Blobs") << "the template's layer stays";
  ASSERT_EQ(root["children"].size(), 2u);
  EXPECT_EQ(root["children"][0]["name"], "hum");
  const auto& main = root["children"][1];
  EXPECT_EQ(main["components"][0]["spriteOrderForAnimation"], 20);
  ASSERT_EQ(main["children"].size(), 3u);
  EXPECT_EQ(main["children"][0]["name"], "0") << "the old part 7 is gone";
  EXPECT_EQ(main["children"][2]["components"][0]["sortingLayer"], "Blobs");

  // A static picture: its actor is added where missing.
  o.clip = "rock";
  o.templateName.clear();
  o.isStatic = true;
  ASSERT_TRUE(tools::BuildClipObject(o, r, errors)) << errors.front();
  EXPECT_FALSE(r.rebuilt);
  EXPECT_EQ(r.object["object"]["components"][0]["type"], "StaticMovieClip");
  EXPECT_EQ(r.object["object"]["children"][0]["components"][0]["sprite"]["sprite"], "rock_staticMovieClip");

  // Sources that cannot give the object say which file is wrong.
  struct Bad {
    const char* clip;
    bool isStatic;
    const char* why;
  } bad[] = {
      {"rock", false, "anim/rock.json"},          // a static picture has no clip source
      {"lamp", true, "not a static picture"},
      {"ghost", false, "art/ghost/ghost.svg"},
      {"no_good", false, "underscore"},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.clip);
    o.clip = b.clip;
    o.isStatic = b.isStatic;
    errors.clear();
    EXPECT_FALSE(tools::BuildClipObject(o, r, errors));
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors.front().find(b.why), std::string::npos) << errors.front();
  }
}

// A folder of templates and one sheet of names, to check.
class SpritesCheck : public ::testing::Test {
 protected:
  void Sheet(const std::string& names) {
    dir_.Write("content/atlasSD-0.json", R"({"sheet": "atlasSD-0", "sprites": [)" + names + "]}");
  }
  std::string Run(int* status) {
    return Tool("sprites check " + (dir_.path() / "templates").string() + " --content " + (dir_.path() / "content").string(),
                status);
  }
  testing_support::TempDir dir_;
};

TEST_F(SpritesCheck, NamesEveryPartTheSheetsLack) {
  dir_.Write("templates/lamp.json", R"({"object": {"name": "lamp", "components": [{"type": "MovieClipBase"}],
    "children": [{"name": "lamp", "components": [{"type": "AnimationMovieClipController"}], "children": [
      {"name": "0", "components": [{"type": "SpriteRenderer"}]},
      {"name": "1", "components": [{"type": "SpriteRenderer"}]},
      {"name": "2", "components": [{"type": "SpriteRenderer"}]}]}]}})");
  dir_.Write("templates/stones/rock.json", R"({"object": {"name": "rock", "components": [{"type": "PieceController"}],
    "children": [{"name": "rock", "active": false, "components": [{"type": "SpriteRenderer"}]}]}})");
  Sheet(R"({"name": "lamp_0"}, {"name": "lamp_1_bloodPart"})");
  int status = -1;
  EXPECT_EQ(Run(&status),
            "Not filled sprite for animation: lamp part: lamp_2\n"
            "Not filled sprite for static: rock\n");
  EXPECT_EQ(status, 1);

  // Drawn at last: nothing to report.
  Sheet(R"({"name": "lamp_0"}, {"name": "lamp_1_bloodPart"}, {"name": "lamp_2"}, {"name": "rock_staticMovieClip"})");
  EXPECT_EQ(Run(&status), "");
  EXPECT_EQ(status, 0);
}

TEST_F(SpritesCheck, TheShippedTemplatesAreFilled) {
  int status = -1;
  std::string out = Tool("sprites check " + (fs::path(TC_SOURCE_DIR) / "content/templates").string() + " --content " +
                             std::string(TC_CONTENT_DIR),
                         &status);
  EXPECT_EQ(out, "");
  EXPECT_EQ(status, 0);
  // And the check has something to look at: the shipped sheets hold the monsters' parts.
  EXPECT_TRUE(tools::SheetSpriteNames(TC_CONTENT_DIR, "atlasSD").count("green_0"));
}

}  // namespace
