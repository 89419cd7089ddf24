// `level check` warns about bodies no actor looks after: nothing sets their body type when the
// level starts, so they keep whatever the scene gave them.
#include <gtest/gtest.h>

#include "support/engine_fixture.h"
#include "tools/level/level_check.h"

using namespace tools::level;

namespace {

// CheckLevel runs on a scene written to a temporary folder. Two plain objects, not made from
// templates, hold the bodies that should be named; the cannon, critter and building templates
// beside them must add nothing to the list.
TEST(LevelCheckBodies, EveryBodyWithoutAnActorIsWarnedAbout) {
  testing_support::TempDir dir;
  auto file = dir.Write("props.json", R"j({"scene": "props", "objects": [
    {"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]},
    {"name": "LevelController", "components": [{"type": "LevelController"}]},
    {"template": "level/cannon", "position": [-6, -3]},
    {"template": "monsters/green", "name": "green (1)", "position": [0, -3.05]},
    {"template": "building/ground", "position": [0, -3.9]},
    {"template": "building/stoneBlock", "position": [3, -2.9]},
    {"name": "crate", "position": [-3, -2.9],
     "components": [{"type": "BoxCollider", "size": [1, 1]}, {"type": "RigidBody", "isKinematic": true}]},
    {"name": "hiddenCrate", "active": false, "position": [-2, -2.9],
     "components": [{"type": "BoxCollider", "size": [1, 1]}, {"type": "RigidBody"}]}]})j");
  SessionOptions o;
  o.content = TC_CONTENT_DIR;
  CheckReport r = CheckLevel(o, LevelRef::File(file), 1);
  std::vector<std::string> bodies;
  // Other warnings may turn up for this scene, so only those with the body wording are kept, in
  // report order. The index checks below rely on that order following the scene.
  for (const auto& w : r.warnings)
    if (w.find("rigid body but no actor") != std::string::npos) bodies.push_back(w);
  ASSERT_EQ(bodies.size(), 2u) << r.ToText();
  EXPECT_EQ(bodies[0], "\"crate\" has a rigid body but no actor: nothing sets its body type (kinematic as the scene left it)");
  // The bracketed word follows the scene: isKinematic true reads as kinematic, a RigidBody with no
  // setting as dynamic. An inactive object is reported too.
  EXPECT_EQ(bodies[1], "\"hiddenCrate\" has a rigid body but no actor: nothing sets its body type (dynamic as the scene left it)");
  EXPECT_TRUE(r.ok()) << "a warning, not an error: " << r.ToText();
}

}  // namespace
