// A clip actor written as a template, the way levels carry them: the scene fields of the clip
// classes read by name, the actor set up when it starts, the clip played from the store.
#include <gtest/gtest.h>

#include "engine/physics/circle_collider.h"
#include "engine/render/sprite_sheet.h"
#include "engine/scene/scene_loader.h"
#include "game/animation/movie_clip_base.h"
#include "game/animation/movie_clip_prop.h"
#include "tests/game/animation/clip_test_support.h"

namespace game {
namespace {

using namespace clip_test;

// The outer object holds the actor and its collider. Its child, named like the clip, holds the
// controller, and the children below that are the parts, named by the ids used in the clip text.
// Part 0 leaves out `nameSprite` and `nameGroup`, while part 1 gives both.
const char* const kTemplate = R"({
  "object": {
    "name": "lamp",
    "components": [
      { "type": "MovieClipBase", "friction": 0.5, "bounciness": 0.25, "hardCheckWithExplosion": true,
        "lives": 40, "canCountLives": true, "delayBetweenFrames": 0.05 },
      { "type": "MovieClipProp", "sortingLayerMovieClip": "Monsters", "animationsFil": "lamp" },
      { "type": "CircleCollider", "radius": 0.5 }
    ],
    "children": [
      { "name": "lamp",
        "components": [ { "type": "AnimationMovieClipController", "spriteOrderForAnimation": 20 } ],
        "children": [
          { "name": "0", "components": [ { "type": "SpriteRenderer", "sprite": { "sprite": "lamp_0" } },
                                         { "type": "ReattachSpriteForObject" } ] },
          { "name": "1", "components": [ { "type": "SpriteRenderer", "sprite": { "sprite": "lamp_1_bloodPart" } },
                                         { "type": "ReattachSpriteForObject", "nameSprite": "lamp_1_bloodPart",
                                           "nameGroup": "lamp" } ] } ] } ] } })";

class ClipTemplateTest : public ClipTest {
 protected:
  void SetUp() override {
    ClipTest::SetUp();
    // Both files are written before StartEngine is given this directory, so they are in place when
    // the content is first asked for.
    dir_.Write("templates/lamp.json", kTemplate);
    dir_.Write("movieClips/lamp", "parts*1*2#0$0$0$0$1$1$1#1$0$0.5$0$1$1$1@first*1*1#0$0$0$0$1$1$1");
    StartEngine(dir_.path());
    // Emptied and then filled, so the library offers the two sprites that the template's renderers
    // name.
    eng::SpriteLibrary::Reset();
    eng::SpriteLibrary::Get().Add(SpriteNamed("lamp_0"));
    eng::SpriteLibrary::Get().Add(SpriteNamed("lamp_1_bloodPart"));
  }
  void TearDown() override {
    // The library is shared between tests, so these sprites must not stay behind for the next one.
    eng::SpriteLibrary::Reset();
    ClipTest::TearDown();
  }
  testing_support::TempDir dir_;
};

TEST_F(ClipTemplateTest, ATemplatedClipActorSetsItselfUpAndPlays) {
  eng::SceneObject* lamp = eng::Instantiate("lamp", eng::Vec3(1, 2, 0));
  ASSERT_TRUE(lamp);
  auto* actor = lamp->GetComponent<MovieClipBase>();
  ASSERT_TRUE(actor);
  EXPECT_EQ(actor->lives, 40);
  EXPECT_FLOAT_EQ(actor->delayBetweenFrames, 0.05f);
  EXPECT_EQ(lamp->GetComponent<MovieClipProp>()->sortingLayerMovieClip, SortingLayersMovieClip::Monsters);

  // The template's fields can be read right after Instantiate, but the actor sets itself up only
  // when it starts, which takes a frame.
  Frames(1);
  ASSERT_TRUE(actor->baseReady());
  EXPECT_EQ(actor->GetPointsForExplosion().size(), 5u);
  // The actor's friction and bounciness from the template end up in the material of the collider
  // beside it.
  EXPECT_EQ(lamp->GetComponent<eng::CircleCollider>()->material, (eng::PhysicsMaterial{0.5f, 0.25f}));
  AnimationMovieClipController* clip = actor->GetAnimationOfMovieClip();
  EXPECT_EQ(clip->spriteOrderForAnimation, 20);
  ASSERT_EQ(clip->animationChildDataArray.size(), 2u);
  // The object name "1" has become the number 1, the form in which clip data holds its ids.
  EXPECT_EQ(clip->animationChildDataArray[1].name, 1);

  ASSERT_TRUE(clip->PlayAnimation("parts", nullptr, true, false, 1, actor->delayBetweenFrames));
  Frames(1);
  // The controller's base order 20 plus the part's position 1 in the frame gives 21.
  EXPECT_EQ(Part(clip, "1")->order, 21);
  // The 0.5 is the y of part 1 in `parts`. Order and position are still on the part although the
  // clip has already ended and hidden it.
  EXPECT_FLOAT_EQ(Part(clip, "1")->transform().localPosition().y, 0.5f);
  EXPECT_FALSE(clip->isPlaying());  // one frame, back to the rest pose
  EXPECT_FALSE(Shown(clip, "1"));
}

}  // namespace
}  // namespace game
