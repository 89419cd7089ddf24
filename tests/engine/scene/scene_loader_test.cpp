/*
 * Checks how scene and template documents become live objects: field values, references, nested
 * templates with overrides, refused content and the swap from one scene to the next. SetUp writes
 * a small project into a temporary directory and starts the engine on it. Load then writes a scene
 * text to one fixed file, loads it and hands back the error line, so good and bad documents take
 * the same path. Probe is the component those documents fill, with fields of many kinds registered
 * under the keys the JSON uses.
 */
#include <gtest/gtest.h>

#include "engine/scene/component.h"
#include "engine/scene/reflection.h"
#include "engine/scene/scene_loader.h"
#include "support/engine_fixture.h"

namespace loader_test {

using namespace eng;

enum class Mood { Calm, Scared, Dead };
// The text is what a document writes for the value. A word outside this list is an error, as the
// "Happy" case below shows.
TC_ENUM_NAMES(Mood, {"Calm", Mood::Calm}, {"Scared", Mood::Scared}, {"Dead", Mood::Dead})

struct Step {
  std::string name;
  // Stays 1 when a document leaves the key out, as the "wink" step does.
  int count = 1;
  // Lists the struct's fields by key, which lets a vector of Step be filled from an array of JSON
  // objects.
  static void Reflect(StructBuilder<Step>& s) { s.Field("name", &Step::name).Field("count", &Step::count); }
};

class Probe : public Component {
 public:
  int lives = 0;
  float speed = 0;
  bool armed = false;
  std::string label;
  Vec2 offset;
  Color tint;
  Mood mood = Mood::Calm;
  std::vector<int> numbers;
  std::vector<Step> steps;
  Handle<SceneObject> target;
  // A document still names an object here; the loader looks for the Probe on it and reports an
  // error if there is none.
  Handle<Probe> friendProbe;
  std::vector<Handle<SceneObject>> many;
  TemplateRef spawn;
  // Not registered below, so no document can set it. The -1 tells a Probe that never woke from one
  // that woke with 0 lives.
  int awakeLives = -1;  // what the field held when Awake ran
  void Awake() override { awakeLives = lives; }
};

// These strings are the keys a document may use besides "type"; another key is refused as an
// unknown field.
TC_REGISTER_COMPONENT(Probe) {
  t.Field("lives", &Probe::lives)
      .Field("speed", &Probe::speed)
      .Field("armed", &Probe::armed)
      .Field("label", &Probe::label)
      .Field("offset", &Probe::offset)
      .Field("tint", &Probe::tint)
      .Field("mood", &Probe::mood)
      .Field("numbers", &Probe::numbers)
      .Field("steps", &Probe::steps)
      .Field("target", &Probe::target)
      .Field("friendProbe", &Probe::friendProbe)
      .Field("many", &Probe::many)
      .Field("spawn", &Probe::spawn);
}

class SceneLoaderTest : public testing_support::EngineTest {
 protected:
  // The files come before StartEngine, so the engine finds its tags, layers and scene list in
  // place. The order of "scenes" matters too: a scene's place in it, counted from 0, is its build
  // index.
  void SetUp() override {
    dir_.Write("project.json", R"({"tags": ["Untagged", "Monster"], "layers": ["Default", "Monster"],
                                  "scenes": ["_init", "main"]})");
    // "id" is what references use, while "name" is what child paths use; the eye has both. Belly
    // sits two levels down so that an override has a longer path to follow.
    dir_.Write("templates/monster.json", R"({
      "name": "monster", "tag": "Monster", "layer": "Monster",
      "components": [{"type": "Probe", "lives": 3, "target": {"ref": "eye"}}],
      "children": [{"id": "eye", "name": "eye", "position": [0.2, 0.3]},
                   {"name": "body", "children": [{"name": "belly", "components": [{"type": "Probe", "lives": 1}]}]}]})");
    // Uses monster twice to test nesting. The Probe given for "right" adds friendProbe to the one
    // the template already has; it does not make a second Probe.
    dir_.Write("templates/pair.json", R"({
      "name": "pair",
      "children": [{"id": "a", "template": "monster", "name": "left", "position": [-1, 0]},
                   {"template": "monster", "name": "right", "position": [1, 0],
                    "components": [{"type": "Probe", "friendProbe": {"ref": "a"}}]}]})");
    StartEngine(dir_.path());
  }

  // Builds and wakes a scene document given as text; returns the error text, empty on success.
  std::string Load(const std::string& text) {
    dir_.Write("scenes/s.json", text);
    // A test may load several texts under this one path, so the copy kept from the last load has
    // to go first.
    engine().resources().Forget("json:scenes/s.json");
    // Emptied so that the last line, read after a failure, belongs to this load.
    Log::ClearMemory();
    bool ok = engine().scenes().LoadNow("s");
    if (ok) return {};
    // An empty result means success, so a failure that logged nothing still needs some text.
    return Log::Lines().empty() ? "failed without a log line" : Log::Lines().back().text;
  }

  testing_support::TempDir dir_;
};

TEST_F(SceneLoaderTest, FieldsOfEveryKindAreSetBeforeAwake) {
  ASSERT_EQ(Load(R"({"scene": "s", "objects": [
    {"id": "p", "name": "probe", "position": [1, 2, 3], "rotation": 90, "scale": [2, 1],
     "components": [{"type": "Probe", "lives": 5, "speed": 1.5, "armed": true, "label": "hi", "offset": [1, -1],
                     "tint": "#ff000080", "mood": "Scared", "numbers": [1, 2, 3],
                     "steps": [{"name": "idle", "count": 2}, {"name": "wink"}],
                     "target": {"ref": "other"}, "many": [{"ref": "other"}, {"ref": "p"}],
                     "spawn": {"template": "monster"}}]},
    {"id": "other", "name": "other"}]})"), "");
  auto* o = FindObject("probe");
  ASSERT_TRUE(o);
  auto* p = o->GetComponent<Probe>();
  // Awake copied lives, so 5 here means the fields were filled before it ran.
  EXPECT_EQ(p->awakeLives, 5);
  EXPECT_EQ(p->speed, 1.5f);
  EXPECT_TRUE(p->armed);
  EXPECT_EQ(p->label, "hi");
  EXPECT_EQ(p->offset, (Vec2{1, -1}));
  // The last two digits of "#ff000080" are the alpha: hex 80 is 128, and 128 / 255 is about 0.502.
  EXPECT_NEAR(p->tint.a, 128 / 255.0f, 1e-6);
  EXPECT_EQ(p->mood, Mood::Scared);
  EXPECT_EQ(p->numbers, (std::vector<int>{1, 2, 3}));
  ASSERT_EQ(p->steps.size(), 2u);
  EXPECT_EQ(p->steps[1].name, "wink");
  EXPECT_EQ(p->steps[1].count, 1);
  // "other" comes after the probe in the document, so a reference may point forward.
  EXPECT_EQ(p->target.Get(), FindObject("other"));
  ASSERT_EQ(p->many.size(), 2u);
  // An object may also refer to itself by its own id.
  EXPECT_EQ(p->many[1].Get(), o);
  EXPECT_EQ(p->spawn.path, "monster");
  EXPECT_EQ(o->transform().localPosition(), (Vec3{1, 2, 3}));
  // The document gives two numbers for the scale; z stays 1.
  EXPECT_EQ(o->transform().localScale(), (Vec3{2, 1, 1}));
  EXPECT_EQ(engine().scenes().ActiveSceneName(), "s");
}

TEST_F(SceneLoaderTest, TemplatesNestAndTakeOverridesByPath) {
  ASSERT_EQ(Load(R"({"scene": "s", "objects": [
    {"id": "duo", "template": "pair", "position": [5, 0],
     "overrides": {"left/body/belly": {"active": false}, "right": {"components": [{"type": "Probe", "lives": 9}]}}},
    {"id": "watcher", "components": [{"type": "Probe", "target": {"ref": "duo/right/eye"},
                                      "friendProbe": {"ref": "duo/left", "component": "Probe"}}]}]})"), "");
  // "duo" is only the id that references use. The object keeps the template's name, as the scene
  // entry gives none.
  SceneObject* duo = FindObject("pair");
  ASSERT_TRUE(duo);
  SceneObject* left = &duo->transform().Find("left")->gameObject();
  SceneObject* right = &duo->transform().Find("right")->gameObject();
  EXPECT_EQ(left->tag(), "Monster");
  // The template puts "right" at x = 1 and the scene puts the pair at x = 5, so its world x is 6.
  EXPECT_EQ(right->transform().position(), (Vec3{6, 0, 0}));
  // A template's own references stay inside each instance.
  EXPECT_EQ(left->GetComponent<Probe>()->target.Get(), &left->transform().Find("eye")->gameObject());
  // The pair and the scene both added to this Probe, yet it keeps the monster's target, the
  // scene's 9 lives and the pair's friend. Each layer changes only the fields it names.
  EXPECT_EQ(right->GetComponent<Probe>()->target.Get(), &right->transform().Find("eye")->gameObject());
  EXPECT_EQ(right->GetComponent<Probe>()->lives, 9);
  EXPECT_EQ(right->GetComponent<Probe>()->friendProbe.Get(), left->GetComponent<Probe>());
  EXPECT_FALSE(left->transform().Find("body/belly")->gameObject().activeSelf());
  // The entry has an id but no name or template, and the object is found under the id.
  auto* watcher = FindObject("watcher")->GetComponent<Probe>();
  // "duo/right/eye" starts at an id of the scene and goes on by child names into the template's
  // objects.
  EXPECT_EQ(watcher->target.Get(), &right->transform().Find("eye")->gameObject());
  EXPECT_EQ(watcher->friendProbe.Get(), left->GetComponent<Probe>());
}

TEST_F(SceneLoaderTest, InstantiateMakesALiveCopyAtAPosition) {
  ASSERT_EQ(Load(R"({"scene": "s", "objects": []})"), "");
  SceneObject* m = Instantiate(TemplateRef{"monster"}, Vec3{2, 3, 0});
  ASSERT_TRUE(m);
  // The template's 3 lives were set before Awake here too, as in a loaded scene.
  EXPECT_EQ(m->GetComponent<Probe>()->awakeLives, 3);
  EXPECT_EQ(m->transform().position(), (Vec3{2, 3, 0}));
  // A missing template gives null and a log line with the path, and the test goes on.
  EXPECT_EQ(Instantiate(TemplateRef{"nothing"}), nullptr);
  EXPECT_TRUE(Log::Contains("templates/nothing.json"));
}

struct BadCase {
  const char* what;
  const char* objects;
  const char* message;  // a fragment the error must hold
};

TEST_F(SceneLoaderTest, EachContentErrorNamesTheFileObjectAndFieldAndLeavesTheSceneAsItWas) {
  // The scene that must outlive each failure below; its only object is "keeper", hence the count
  // of 1.
  ASSERT_EQ(Load(R"({"scene": "s", "objects": [{"name": "keeper"}]})"), "");
  // Indexes in messages count from 0, so the "x" in [1, "x"] is [1]. In "a/leg" the id is known
  // and only the child is missing; in the "wrong component" case the object exists but has no
  // Probe.
  const BadCase cases[] = {
      {"unknown type", R"([{"name": "o", "components": [{"type": "Nope"}]}])", "object \"o\": unknown component type \"Nope\""},
      {"unknown field", R"([{"name": "o", "components": [{"type": "Probe", "livez": 1}]}])", "component Probe: unknown field \"livez\""},
      {"wrong kind", R"([{"name": "o", "components": [{"type": "Probe", "lives": "many"}]}])", "field \"lives\": expected a whole number"},
      {"bad enum", R"([{"name": "o", "components": [{"type": "Probe", "mood": "Happy"}]}])", "unknown value \"Happy\""},
      {"bad list item", R"([{"name": "o", "components": [{"type": "Probe", "numbers": [1, "x"]}]}])", "field \"numbers\": [1]: expected a whole number"},
      {"unknown ref", R"([{"name": "o", "components": [{"type": "Probe", "target": {"ref": "ghost"}}]}])", "field \"target\": unknown reference \"ghost\""},
      {"missing child", R"([{"id": "a", "name": "a"}, {"name": "o", "components": [{"type": "Probe", "target": {"ref": "a/leg"}}]}])", "reference \"a/leg\": no such child"},
      {"wrong component", R"([{"id": "a", "name": "a"}, {"name": "o", "components": [{"type": "Probe", "friendProbe": {"ref": "a"}}]}])", "has no component"},
      {"unknown tag", R"([{"name": "o", "tag": "Dragon"}])", "unknown tag \"Dragon\""},
      {"unknown layer", R"([{"name": "o", "layer": "Sky"}])", "unknown layer \"Sky\""},
      {"unknown key", R"([{"name": "o", "postion": [1, 2]}])", "unknown key \"postion\""},
      {"missing template", R"([{"template": "dragon"}])", "templates/dragon.json"},
      {"twice an id", R"([{"id": "a"}, {"id": "a"}])", "the id \"a\" is used twice"},
      {"error in a template override", R"([{"template": "monster", "overrides": {"tail": {}}}])", "no child \"tail\""},
  };
  for (const auto& c : cases) {
    // The document calls itself "bad", so its name would show up in the active scene check if a
    // failed load let it through.
    std::string err = Load(std::string(R"({"scene": "bad", "objects": )") + c.objects + "}");
    EXPECT_NE(err.find(c.message), std::string::npos) << c.what << ": " << err;
    EXPECT_NE(err.find("scenes/s.json"), std::string::npos) << c.what << ": " << err;
    EXPECT_EQ(engine().scenes().ActiveSceneName(), "s") << c.what;
    EXPECT_TRUE(FindObject("keeper")) << c.what;
    // Nothing of the failed scene is left behind.
    EXPECT_EQ(engine().world().objects().size(), 1u) << c.what;
  }
  EXPECT_NE(Load("{not json").find("scenes/s.json"), std::string::npos);
}

// `depth` objects, each the only child of the one before, named n0, n1, ...; `inner` goes into
// the last one's children.
std::string Nested(int depth, const std::string& inner = "") {
  // Built with loops, so a depth of 20000 costs the test itself no stack. Nested(2, X) gives n0
  // holding n1, with X among the children of n1.
  std::string s;
  for (int i = 0; i < depth; ++i) s += R"({"name": "n)" + std::to_string(i) + R"(", "children": [)";
  s += inner;
  for (int i = 0; i < depth; ++i) s += "]}";
  return s;
}

TEST_F(SceneLoaderTest, ObjectsNestedTooDeepAreRefusedWithTheFileAndThePlace) {
  // 200 levels are within the limit, so this template fails only when it is placed deep enough.
  dir_.Write("templates/deep.json", Nested(200));
  struct Case {
    std::string objects;
    const char* message;  // empty: the scene loads
    const char* file;
  };
  // Sets the limit from both sides: 256 levels load and 257 do not. The path in the message ends
  // at n255, the last object allowed, and is shortened in the middle: 4 names, 248 left out and 4
  // more make 256. In the last case 100 levels of scene and 200 of template make 300, and the
  // error names the template's file.
  const Case cases[] = {
      {Nested(256), "", ""},
      {Nested(257), "object \"n0/n1/n2/n3/(248 more)/n252/n253/n254/n255\": objects nest deeper than 256", "scenes/s.json"},
      {Nested(20000), "objects nest deeper than 256", "scenes/s.json"},
      // A template's objects count from where the template is placed.
      {Nested(100, R"({"template": "deep"})"), "objects nest deeper than 256", "templates/deep.json"},
  };
  for (const auto& c : cases) {
    std::string err = Load(R"({"scene": "s", "objects": [)" + c.objects + "]}");
    if (!*c.message) {
      EXPECT_EQ(err, "");
      // The deepest of the 256 objects, so nothing was cut off.
      EXPECT_TRUE(FindObject("n255"));
      continue;
    }
    // Only the start of the error is printed, as it could be very long at these depths.
    EXPECT_NE(err.find(c.message), std::string::npos) << err.substr(0, 300);
    EXPECT_NE(err.find(c.file), std::string::npos) << err.substr(0, 300);
  }
}

TEST_F(SceneLoaderTest, AMissingSceneIsLoggedAndTheCurrentSceneStays) {
  ASSERT_EQ(Load(R"({"scene": "s", "objects": [{"name": "keeper"}]})"), "");
  auto op = engine().scenes().LoadSceneAsync("nowhere");
  Frames(1);
  // A failed load is done as well, so code that waits on isDone has to look at failed too.
  EXPECT_TRUE(op->isDone);
  EXPECT_TRUE(op->failed);
  EXPECT_TRUE(Log::Contains("scene \"nowhere\" does not exist"));
  EXPECT_TRUE(FindObject("keeper"));
}

class Survivor : public Component {};

TEST_F(SceneLoaderTest, ABackgroundLoadSwapsAtTheNextFrameAndKeepsPersistentObjects) {
  ASSERT_EQ(Load(R"({"scene": "s", "objects": [{"name": "old"}]})"), "");
  auto* keep = SceneObject::Create("keep");
  DontDestroyOnLoad(keep);
  dir_.Write("scenes/main.json", R"({"scene": "main", "objects": [{"name": "fresh"}]})");
  auto op = engine().scenes().LoadSceneAsync("main");
  // Nothing changes at the call itself: the old scene stays whole until the next frame runs.
  EXPECT_FALSE(op->isDone);
  EXPECT_TRUE(FindObject("old"));
  Frames(1);
  EXPECT_TRUE(op->isDone);
  EXPECT_FALSE(op->failed);
  EXPECT_EQ(engine().scenes().ActiveSceneName(), "main");
  // "main" is second in the project's list of scenes, which counts from 0.
  EXPECT_EQ(engine().scenes().activeBuildIndex(), 1);
  EXPECT_FALSE(FindObject("old"));
  EXPECT_TRUE(FindObject("fresh"));
  EXPECT_TRUE(FindObject("keep"));
}

}  // namespace loader_test
