/*
 * Builds a playable boss level from JSON and from clips made in memory. ExtraContent supplies the
 * template files that the level's JSON names as test/..., SetUp registers the clips and sprites
 * those templates show, and LoadBoss adds the body's clip, merges a test's options into the
 * defaults and loads the level. After that the helpers read the live controller on each call and
 * drive the fight through it. They depend on a loaded boss, so LoadBoss comes first in a test.
 */
#pragma once
// A boss level for the encounter tests: the level fixture's small level with a boss of one or
// two bodies, stand-in clips with the real sequence names and long enough frame counts, a cloud,
// a blood splash and pieces. The fight starts with the level (as after a replay), so tests run
// from the first appearance.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/render/sprite_sheet.h"
#include "game/animation/animations_storage.h"
#include "game/boss/boss_cloud.h"
#include "game/boss/boss_controller.h"
#include "game/boss/boss_level_controller.h"
#include "game/level/level_fixture.h"
#include "game/level/level_actor_fixture.h"

namespace game_testing {

struct BossOptions {
  int bodies = 1;
  // Merged with update(), which replaces a key of the same name whole: idleAnimations given with
  // one name leaves nothing of the fixture's three.
  nlohmann::json bossFields = nlohmann::json::object();  // more fields of the boss level
  nlohmann::json bodyFields = nlohmann::json::object();  // more fields of every body
  // The win starts at death frame 7, so 10 is long enough, and a value below 7 gives the short
  // death.
  int deathFrames = 10;
};

class BossFight : public LevelTest {
 protected:
  // The fight waits for certain frames of these clips: 35 of the cloud, 30 of the hit, 43 of the
  // recovery. A shorter clip would not reach its frame, and the tests also work out their times
  // from these counts.
  static constexpr int kIdleFrames = 10, kWinkFrames = 8, kLaughFrames = 12, kRecoveryFrames = 240, kHitFrames = 30,
                       kCloudFrames = 40;

  // Adds to the base list. A derived fixture that overrides this must call it in turn, or the boss
  // templates are gone.
  std::vector<std::pair<std::string, std::string>> ExtraContent() const override {
    auto files = LevelTest::ExtraContent();
    files.push_back({"templates/test/bossCloud.json", Clip("bossCloudTest", "BossCloud", 1)});
    files.push_back({"templates/test/bossBlood.json", Clip("bossBloodTest", "BloodController", 1)});
    files.push_back({"templates/test/bossPiece.json", R"({"object": {"name": "bossPieceTest", "layer": "PieceLayer",
      "components": [{"type": "PieceController"}, {"type": "MovieClipProp", "sortingLayerMovieClip": "Pieces"},
                     {"type": "BoxCollider", "size": [0.2, 0.2]}, {"type": "RigidBody", "mass": 0.5}],
      "children": [{"name": "bossPieceTest", "components": [{"type": "SpriteRenderer", "sprite": {"sprite": "bossPieceTest_staticMovieClip"}},
                                                             {"type": "ReattachSpriteForObject"}]}]}})"});
    return files;
  }

  // A clip actor's template: the actor, its main child with the clip controller and its parts.
  static std::string Clip(const std::string& clip, const std::string& actor, int parts) {
    nlohmann::json children = nlohmann::json::array();
    // Part i is named by its number and shows the sprite clip_i, the same name AddClip gives the
    // sprites it makes.
    for (int i = 0; i < parts; ++i)
      children.push_back({{"name", std::to_string(i)},
                          {"components", {{{"type", "SpriteRenderer"}, {"sprite", {{"sprite", clip + "_" + std::to_string(i)}}}},
                                          {{"type", "ReattachSpriteForObject"}}}}});
    nlohmann::json object = {{"name", clip},
                             {"components", {{{"type", actor}}}},
                             {"children", {{{"name", clip}, {"components", {{{"type", "AnimationMovieClipController"}}}}, {"children", children}}}}};
    return nlohmann::json({{"object", object}}).dump();
  }

  void SetUp() override {
    LevelTest::SetUp();
    // The library is shared between tests, so it is emptied before this test's sprites go in, and
    // again in TearDown once the level is gone.
    eng::SpriteLibrary::Reset();
    AddClip({"bossCloudTest", 1, {{"parts", 1}, {"first", 1}, {"onlyOneAnimation", kCloudFrames}}});
    AddClip({"bossBloodTest", 1, {{"parts", 1}, {"first", 1}, {"onlyOneAnimation", 10}}});
    AddSprite("bossPieceTest_staticMovieClip");
  }
  void TearDown() override {
    LevelTest::TearDown();
    eng::SpriteLibrary::Reset();
  }

  static void AddSprite(const std::string& name) {
    auto sprite = std::make_shared<eng::Sprite>();
    sprite->name = name;
    // 8 pixels at 100 to the unit make a picture 0.08 units across.
    sprite->w = sprite->h = 8;
    sprite->pixelsPerUnit = 100;
    // The sprite goes into both stores, as ReattachSpriteForObject looks for its sprite in
    // AnimationsStorage.
    eng::SpriteLibrary::Get().Add(sprite);
    game::AnimationsStorage::AddSprite(sprite);
  }
  static void AddClip(const game::level_test::ClipShape& shape) {
    // A failed ASSERT leaves only this function: the caller goes on, without the clip's sprites.
    ASSERT_TRUE(game::AnimationsStorage::InitAnimationFromString(game::level_test::ClipText(shape), shape.clip)) << shape.clip;
    for (int i = 0; i < shape.parts; ++i) AddSprite(std::string(shape.clip) + "_" + std::to_string(i));
  }

  static nlohmann::json Body(int index, const BossOptions& o) {
    nlohmann::json pieces = nlohmann::json::array();
    // Three templates, so a use of all but the last still gives two pieces.
    for (int i = 0; i < 3; ++i) pieces.push_back({{"template", "test/bossPiece"}});
    nlohmann::json fields = {{"type", "BossController"},
                             {"storedIsKinematicOption", true},
                             {"idleAnimations", {"idle", "wink", "laugh"}},
                             {"recoveryAnimation", "recovery"},
                             {"hitAnimation", "hit"},
                             {"deadAnimation", "death"},
                             {"bloodTemplates", {{{"template", "test/bossBlood"}}}},
                             {"pieces", pieces},
                             {"piecesForExplosion", pieces}};
    // Comes after the defaults, so that a test's fields win over them.
    fields.update(o.bodyFields);
    // Bodies stand 4 units apart: index 0 at x = -2, index 1 at x = 2. The child with the clip
    // controller bears the clip's name, without the index.
    return {{"name", "bossTest (" + std::to_string(index) + ")"},
            {"tag", "BossMonster"},
            {"position", {-2.0 + 4.0 * index, 1.0}},
            {"components", {fields, {{"type", "RigidBody"}, {"isKinematic", true}}, {{"type", "CircleCollider"}, {"radius", 0.8}, {"isTrigger", true}}}},
            {"children", {{{"name", "bossTest"}, {"components", {{{"type", "AnimationMovieClipController"}}}},
                           {"children", {{{"name", "0"}, {"components", {{{"type", "SpriteRenderer"}, {"sprite", {{"sprite", "bossTest_0"}}}}, {{"type", "ReattachSpriteForObject"}}}}}}}},
                          {{"name", "pointForCloud"}, {"position", {0, 0.5}}}}}};
  }

  // Loads the level with its boss; the fight starts in the level's first frame.
  void LoadBoss(const BossOptions& o = {}) {
    // Registered here and not in SetUp because the length of the death comes from the options. It
    // must be there before LoadLevel builds the bodies.
    AddClip({"bossTest", 1, {{"parts", 1}, {"first", 1}, {"idle", kIdleFrames}, {"wink", kWinkFrames}, {"laugh", kLaughFrames},
                             {"recovery", kRecoveryFrames}, {"hit", kHitFrames}, {"death", o.deathFrames}}});
    nlohmann::json bodies = nlohmann::json::array();
    for (int i = 0; i < o.bodies; ++i) bodies.push_back(Body(i, o));
    nlohmann::json boss = {{"type", "BossLevelController"}, {"bossCloudTemplate", {{"template", "test/bossCloud"}}}};
    boss.update(o.bossFields);
    LevelOptions level;
    level.scene = "1-20";
    level.boss = true;
    level.sky = false;
    level.extraObjects = nlohmann::json::array(
        {{{"name", "back_night"}, {"tag", "BackNight"}, {"components", nlohmann::json::array({{{"type", "SpriteRenderer"}}})}},
         {{"name", "Boss"}, {"components", {boss}}, {"children", bodies}}});
    // Has to be set before LoadLevel, since the first frame of the level already decides how the
    // fight starts.
    manager().bossLevelWasReseted = true;  // no countdown: the fight starts at once
    LoadLevel(level);
  }

  game::BossLevelController* boss() const {
    // Null when no boss controller is registered or it is of another type. body() and state() use
    // the result unchecked, so they need a loaded boss.
    return dynamic_cast<game::BossLevelController*>(game::BossLevelControllerBase::bossLevelController.Get());
  }
  // Null once that body has been destroyed, which Shown takes as not shown.
  game::BossController* body(int i) const { return boss()->bodies()[i].Get(); }
  game::BossStates state() const { return boss()->state(); }
  bool Shown(int i) const { return body(i) && body(i)->gameObject().activeSelf(); }
  // Runs until the state is `s` (at most `maxSeconds`); true when it came.
  bool RunUntilState(game::BossStates s, double maxSeconds = 20) {
    // Ends at once if the boss is already in the state. To wait for a new visit, the boss must
    // have left it first, as a hit in IDLE makes it do.
    RunUntil([&] { return state() == s; }, maxSeconds);
    return state() == s;
  }
  // Hits the body on show, as a bomb's touch does.
  void Hit() {
    // After the death there is no current body and the call does nothing. Whether a hit costs
    // lives depends on the boss's state.
    if (game::BossController* b = boss()->currentBoss()) b->Explode(nullptr);
  }
};

}  // namespace game_testing
