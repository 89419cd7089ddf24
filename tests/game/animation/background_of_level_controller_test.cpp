// Level backgrounds read from their own pictures on the built content: the picture shown at the
// world size its sidecar gives, the root's one remembered night and one remembered day picture,
// the cache that keeps what a level still shows, the half-size pictures of a low device, and a
// picture that is not there.
#include <gtest/gtest.h>

#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "engine/resources/resources.h"
#include "engine/scene/engine.h"
#include "game/animation/background_of_level_controller.h"
#include "game/core/core_fixture.h"

namespace {

class Backgrounds : public game_testing::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    gameService->signInResult = platform::SignInResult::Failure;
    StartEngine(TC_CONTENT_DIR);
    StartFromFirstScene();
    Frames(2);
    ASSERT_TRUE(game::InitGame::Instance);
  }
  // A background object as a level scene has it: a sprite renderer and the loader, woken now.
  game::BackgroundOfLevelController* Back(const char* name) {
    eng::SceneObject* o = eng::SceneObject::Create(name);
    o->AddComponent<eng::SpriteRenderer>();
    return o->AddComponent<game::BackgroundOfLevelController>();
  }
  static eng::SpriteRenderer* Renderer(game::BackgroundOfLevelController* b) {
    return b->GetComponent<eng::SpriteRenderer>();
  }
  // The picture's width in the world, as drawn.
  static float WorldWidth(game::BackgroundOfLevelController* b) {
    return Renderer(b)->sprite->worldSize().x * b->transform().localScale().x;
  }
};

TEST_F(Backgrounds, ShowsThePictureAtTheWorldSizeOfItsSidecar) {
  auto* night = Back("room1");
  ASSERT_TRUE(night->inited);
  EXPECT_EQ(night->pathToPicBack, "backs/room1.png");
  EXPECT_FLOAT_EQ(night->transform().localScale().x, 1.72f);
  ASSERT_TRUE(Renderer(night)->sprite);
  ASSERT_TRUE(Renderer(night)->sprite->texture);
  EXPECT_NEAR(WorldWidth(night), 22.0f, 0.01f) << "the room 1 picture is 22 units wide";
  EXPECT_FALSE(night->IsDayPicture());
  EXPECT_TRUE(eng::Log::Contains("Back path: backs/room1.png"));
}

TEST_F(Backgrounds, TheRootRemembersOneNightAndOneDayPicture) {
  game::InitGame* root = game::InitGame::Instance.Get();
  auto* first = Back("room1");
  auto* day = Back("room1_day");
  EXPECT_TRUE(day->IsDayPicture());
  EXPECT_EQ(root->loadedBackOfLevelName, "room1");
  EXPECT_EQ(root->loadedBackOfLevelDayName, "room1_day");
  EXPECT_NE(day->textureTemp, first->textureTemp);

  // The same scenery again (a replay): the remembered pictures, no file read.
  auto* again = Back("room1");
  EXPECT_EQ(again->textureTemp, first->textureTemp);
  auto* dayAgain = Back("room1_day");
  EXPECT_EQ(dayAgain->textureTemp, day->textureTemp) << "the day picture did not push out the night one";

  // Another night picture replaces the remembered one, but a picture still shown is not read
  // twice: a level's sky and landscape both stay for the next level of the room.
  auto* sky = Back("sky");
  EXPECT_NE(sky->textureTemp, first->textureTemp);
  EXPECT_EQ(root->loadedBackOfLevelName, "sky");
  auto* back = Back("room1");
  EXPECT_EQ(back->textureTemp, first->textureTemp);
  EXPECT_EQ(root->loadedTextureBackOfLevel, back->textureTemp);
}

TEST_F(Backgrounds, APictureNothingShowsAnyMoreGoesWithTheUnusedAndIsReadAgain) {
  game::BackgroundOfLevelController* first = Back("room1");
  std::weak_ptr<eng::Texture> was = first->textureTemp;
  eng::Destroy(&first->gameObject());
  eng::Destroy(&Back("sky")->gameObject());  // pushes room1 out of the root's memory
  eng::Destroy(&Back("sky_day")->gameObject());
  Frames(1);
  eng::Engine::Get().resources().UnloadUnused();
  EXPECT_TRUE(was.expired());
  EXPECT_TRUE(Back("room1")->textureTemp);
}

TEST_F(Backgrounds, ALowDeviceShowsTheHalfSizePictureAtTwiceTheScale) {
  manager().isLowDevice = true;
  auto* night = Back("room1");
  EXPECT_EQ(night->pathToPicBack, "backsLow/room1.png");
  EXPECT_FLOAT_EQ(night->transform().localScale().x, 3.44f);
  ASSERT_TRUE(Renderer(night)->sprite);
  EXPECT_TRUE(night->textureTemp->low16Bit());
  EXPECT_NEAR(WorldWidth(night), 22.0f, 0.01f) << "the same place in the world";
}

TEST_F(Backgrounds, APictureThatIsNotThereLeavesTheRendererEmpty) {
  auto* missing = Back("noSuchBack");
  EXPECT_TRUE(missing->inited);
  EXPECT_FALSE(Renderer(missing)->sprite);
  EXPECT_FALSE(missing->textureTemp);
  // Asking again does nothing more.
  missing->InitBack();
  EXPECT_FALSE(Renderer(missing)->sprite);
}

}  // namespace
