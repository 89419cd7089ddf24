/*
 * Checks when a saved low-resolution sprite is exchanged for the high-resolution one of the same
 * name, and when it must stay. The fixture points the global GameManager at its own instance and
 * fills AnimationsStorage with sprites; a clip, a static actor or an interface image then starts
 * up, and the tests compare sprite references. The authoring tests instead write small sprite
 * sheets to a temporary folder and let FixSprite and its scene-wide forms work from those.
 */
#include "game/animation/reattach_sprite_for_object.h"

#include <gtest/gtest.h>

#include "engine/base/log.h"
#include "engine/ui/image.h"
#include "game/animation/movie_clip_prop.h"
#include "game/animation/static_movie_clip.h"
#include "game/core/game_manager.h"
#include "tests/game/animation/clip_test_support.h"

namespace game {
namespace {

using namespace clip_test;

const char* const kLamp = "parts*1*1#3$0$0$0$1$1$1@first*1*1#3$0$0$0$1$1$1";

class ReattachTest : public ClipTest {
 protected:
  void SetUp() override {
    ClipTest::SetUp();
    GameManager::instance = &manager_;
  }
  void TearDown() override {
    // Cleared before the fixture goes: manager_ is a member, and the global pointer would
    // otherwise outlive it.
    GameManager::instance = nullptr;
    ClipTest::TearDown();
  }
  // The high-resolution lamp_3 and a lamp clip whose part 3 shows the low-resolution one.
  AnimationMovieClipController* LampWithHdSprite() {
    hd_ = SpriteNamed("lamp_3");
    AnimationsStorage::AddSprite(hd_);
    AnimationsStorage::AddSprite(SpriteNamed("lamp_4"));
    AnimationsStorage::InitAnimationFromString(kLamp, "lamp");
    return MakeClip("lamp", {"3"});
  }

  GameManager manager_;
  eng::SpriteRef hd_;
};

TEST_F(ReattachTest, APartShowsTheHighResolutionSpriteOnceItsClipInitialises) {
  auto* lamp = LampWithHdSprite();
  eng::SpriteRenderer* part = Part(lamp, "3");
  auto* reattach = part->gameObject().GetComponent<ReattachSpriteForObject>();
  EXPECT_EQ(reattach->nameSprite, "lamp_3");
  EXPECT_EQ(reattach->nameGroup, "lamp");
  EXPECT_EQ(reattach->sr.Get(), part);

  ASSERT_TRUE(lamp->Init(0, false));
  EXPECT_EQ(part->sprite, hd_);
  ASSERT_TRUE(lamp->Init(0, true));  // looked up again: the same sprite
  EXPECT_EQ(part->sprite, hd_);
}

TEST_F(ReattachTest, ALowDeviceKeepsTheSavedSpriteAndLooksNothingUp) {
  manager_.isLowDevice = true;
  auto* lamp = LampWithHdSprite();
  eng::SpriteRef saved = Part(lamp, "3")->sprite;
  // The counter is static, so it is read just before Init and only the difference counts: Init may
  // add no lookup.
  long lookups = AnimationsStorage::groupLookups();
  ASSERT_TRUE(lamp->Init(0, false));
  EXPECT_EQ(Part(lamp, "3")->sprite, saved);
  EXPECT_EQ(AnimationsStorage::groupLookups(), lookups);
}

TEST_F(ReattachTest, ASpriteMissingFromTheHighResolutionSheetsKeepsTheSavedOne) {
  // lamp_0 makes the group lamp exist, so the search fails on the sprite's name and not on the
  // group.
  AnimationsStorage::AddSprite(SpriteNamed("lamp_0"));
  AnimationsStorage::InitAnimationFromString(kLamp, "lamp");
  auto* lamp = MakeClip("lamp", {"3"});
  eng::SpriteRef saved = Part(lamp, "3")->sprite;
  ASSERT_TRUE(lamp->Init(0, false));
  EXPECT_EQ(Part(lamp, "3")->sprite, saved);
  EXPECT_TRUE(eng::Log::Contains("sprite \"lamp_3\" is not among the high-resolution sprites"));
}

TEST_F(ReattachTest, AnInterfaceImageIsSwappedWhenThereIsNoRenderer) {
  AnimationsStorage::AddSprite(SpriteNamed("menu_button"));
  eng::SceneObject* object = eng::SceneObject::Create("button");
  auto* image = object->AddComponent<eng::Image>();
  // The image and its sprite must be in place first: adding the reattach component makes the swap,
  // with no Init call in between.
  image->sprite = SpriteNamed("menu_button");
  auto* r = object->AddComponent<ReattachSpriteForObject>();
  EXPECT_EQ(r->im.Get(), image);
  // The store is keyed by group, here the name up to the underscore, and then by the full name.
  EXPECT_EQ(image->sprite, AnimationsStorage::groupedSprites.at("menu").at("menu_button"));
}

TEST_F(ReattachTest, AStaticActorSwapsItsSpriteWhenItInitialises) {
  auto hd = SpriteNamed("stone_staticMovieClip");
  AnimationsStorage::AddSprite(hd);
  eng::SceneObject* actor = eng::SceneObject::Create("stone");
  actor->AddComponent<MovieClipProp>();
  AddPart(actor, "stone", "stone_staticMovieClip");
  auto* a = actor->AddComponent<StaticMovieClip>();
  ASSERT_TRUE(a->InitStaticMovieClip());
  EXPECT_EQ(a->spriteRenderer()->sprite, hd);
}

class ReattachAuthoringTest : public ReattachTest {
 protected:
  void SetUp() override {
    ReattachTest::SetUp();
    // The sheets are written after the engine has started, so they can only be read later, when a
    // fix needs them.
    StartEngine(dir_.path());
    // Sheet 1 is missing; sheet 2 is still read.
    dir_.Write("atlasSD-0.json", R"({"sprites": [{"name": "lamp_0", "x": 0, "y": 0, "w": 1, "h": 1}]})");
    dir_.Write("atlasSD-2.json", R"({"sprites": [{"name": "lamp_1", "x": 0, "y": 0, "w": 1, "h": 1},
                                                  {"name": "big_4096", "x": 0, "y": 0, "w": 1, "h": 1}]})");
  }
  testing_support::TempDir dir_;
};

TEST_F(ReattachAuthoringTest, FixSpriteRecordsOrRestoresTheLowResolutionSprite) {
  eng::SceneObject* shown = AddPart(nullptr, "0", "lamp_0");
  auto* fromRenderer = shown->GetComponent<ReattachSpriteForObject>();
  // With the names emptied, FixSprite works from the renderer: it takes the sprite's name, derives
  // the group and finds the renderer again.
  fromRenderer->nameSprite.clear();
  fromRenderer->nameGroup.clear();
  fromRenderer->sr.Reset();
  fromRenderer->FixSprite();
  EXPECT_EQ(fromRenderer->nameSprite, "lamp_0");
  EXPECT_EQ(fromRenderer->nameGroup, "lamp");
  EXPECT_EQ(fromRenderer->sr.Get(), shown->GetComponent<eng::SpriteRenderer>());
  // One sprite from sheet 0 and two from sheet 2.
  EXPECT_EQ(fromRenderer->allSprites.size(), 3u);

  eng::SceneObject* named = AddPart(nullptr, "1", "");
  auto* byName = named->GetComponent<ReattachSpriteForObject>();
  // Once a name is set, the name decides: lamp_1 is put on an empty renderer, and the unknown
  // lamp_9 later takes it off again instead of leaving it.
  byName->nameSprite = "lamp_1";
  byName->FixSprite();
  ASSERT_TRUE(named->GetComponent<eng::SpriteRenderer>()->sprite);
  EXPECT_EQ(named->GetComponent<eng::SpriteRenderer>()->sprite->name, "lamp_1");
  byName->nameSprite = "lamp_9";
  byName->FixSprite();
  EXPECT_FALSE(named->GetComponent<eng::SpriteRenderer>()->sprite);
}

TEST_F(ReattachAuthoringTest, SceneWideFixAndCheck) {
  eng::SceneObject* a = AddPart(nullptr, "a", "lamp_1");
  // Name and shown sprite differ here. The name wins, so the renderer goes from lamp_1 to
  // big_4096, which the check then reports.
  a->GetComponent<ReattachSpriteForObject>()->nameSprite = "big_4096";
  AddPart(nullptr, "empty", "", false);
  ReattachSpriteForObject::FixAllSceneSprites();
  EXPECT_EQ(a->GetComponent<eng::SpriteRenderer>()->sprite->name, "big_4096");
  ReattachSpriteForObject::CheckAllSceneSprites();
  EXPECT_TRUE(eng::Log::Contains("some 4096 in: a"));
  EXPECT_TRUE(eng::Log::Contains("no sprite: empty"));
}

}  // namespace
}  // namespace game
