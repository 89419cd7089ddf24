// What makes a level's night move: lightning and thunder until the win, rain spread by the
// screen's shape and fading at daybreak, bats crossing the sky and fading away, decor that goes
// quiet after the win, leaves turning to their day look and rags flapping together.
#include "engine/audio/mixer.h"
#include "engine/audio/null_audio_backend.h"
#include "engine/base/log.h"
#include "engine/base/rng.h"
#include "engine/render/sprite_renderer.h"
#include "engine/time/tween.h"
#include "game/animation/animation_movie_clip_controller.h"
#include "game/animation/animations_storage.h"
#include "game/animation/reattach_sprite_for_object.h"
#include "game/core/constants.h"
#include "game/core/game_manager.h"
#include "game/level/decor_animation_controller.h"
#include "game/level/flying_thing_controller.h"
#include "game/level/leaf_controller.h"
#include "game/level/lightning_controller.h"
#include "game/level/rag_controller.h"
#include "game/level/rain_controller.h"
#include "tests/game/level/level_actor_fixture.h"

namespace game::level_test {
namespace {

class AmbienceTest : public LevelActorTest {
 protected:
  void SetUp() override {
    LevelActorTest::SetUp();
    // Each shape gives the clip's name, its number of parts and its animations with their lengths.
    // A test can build actors only from clips registered here.
    for (const ClipShape& shape : {ClipShape{"bolt", 2, {{"first", 1}, {"onlyOneAnimation", 6}}},
                                   ClipShape{"bat", 2, {{"first", 1}, {"onlyOneAnimation", 8}}},
                                   ClipShape{"crow", 1, {{"first", 1}, {"look", 10}, {"wind", 12}}}}) {
      ASSERT_TRUE(AnimationsStorage::InitAnimationFromString(ClipText(shape), shape.clip)) << shape.clip;
      // The sprites are named clip_0, clip_1 and so on, the same names that ClipActor builds when
      // it looks them up. The two must change together.
      for (int i = 0; i < shape.parts; ++i) AddSprite(std::string(shape.clip) + "_" + std::to_string(i));
    }
    // A fixed seed makes the drawn delays and heights the same on every run, so the counts below
    // cannot pass one time and fail the next.
    eng::Rng::ResetGlobal(7);
  }
  // A clip actor: the root with the component, the main child named like the clip, its parts.
  template <class T> T* ClipActor(const char* clip, eng::Vec2 at, int parts, eng::SceneObject* parent = nullptr) {
    // Without a parent the actor stands at the top of the scene. Lightning bolts and rags are
    // given one, since their controllers work on a group.
    eng::SceneObject* root = eng::SceneObject::Create(std::string(clip) + "Actor", parent);
    root->transform().SetPosition(eng::Vec3(at, 0));
    eng::SceneObject* main = eng::SceneObject::Create(clip, root);
    main->AddComponent<AnimationMovieClipController>();
    // parts must not exceed the number registered for the clip in SetUp, or the lookup asks for a
    // sprite that was not added.
    for (int i = 0; i < parts; ++i) {
      eng::SceneObject* part = eng::SceneObject::Create(std::to_string(i), main);
      auto* sprite = part->AddComponent<eng::SpriteRenderer>();
      sprite->sprite = eng::SpriteLibrary::Get().Find(std::string(clip) + "_" + std::to_string(i));
      auto* reattach = part->AddComponent<ReattachSpriteForObject>();
      reattach->sr = sprite;
      reattach->nameSprite = std::string(clip) + "_" + std::to_string(i);
      reattach->nameGroup = clip;
    }
    // The component goes on last, when the main child and its parts are already in place for it to
    // find.
    return root->AddComponent<T>();
  }
  // 400 mono samples at 8000 Hz last 0.05 s, so one play is long over before the next is due.
  eng::SoundClipRef Clip(const char* name) { return eng::SoundClip::FromSamples(name, std::vector<int16_t>(400, 1), 1, 8000); }
  // This is a running total since the backend began to record, so the tests compare two readings
  // to see what a stretch of time added.
  size_t Plays(const std::string& clip) {
    return eng::Mixer::Get().nullBackend()->RecordsOf(eng::AudioRecord::Kind::Play, clip).size();
  }
  // Only the flag is set and no win sequence runs, so the tests show that the controllers heed the
  // flag itself.
  void Win() { level->_levelPassed = true; }
};

TEST_F(AmbienceTest, LightningStrikesOnWholeSecondsWithThunderAndStopsAtTheWin) {
  eng::SceneObject* sky = eng::SceneObject::Create("Lightning");
  ClipActor<LightningController>("bolt", {0, 3}, 2, sky);
  ClipActor<LightningController>("bolt", {3, 3}, 2, sky);
  auto* storm = sky->AddComponent<LightningThunderController>();
  storm->lightningAS = sky->AddComponent<eng::SoundSource>();
  storm->audioClips = {Clip("thunderA")};
  storm->frequencyMin = 2;
  storm->frequencyMax = 4;
  Frames(1);
  ASSERT_EQ(storm->_lightningsArray.size(), 2u);

  std::vector<double> strikes;
  // One frame at a time for 30 s, so that each strike is stamped with the time of its own frame.
  for (int f = 0; f < 60 * 30; ++f) {
    size_t before = Plays("thunderA");
    Frames(1);
    if (Plays("thunderA") > before) strikes.push_back(engine().time().time);
  }
  // With gaps of at most 3 s, 30 s hold about ten strikes; eight leaves room for the first delay.
  ASSERT_GE(strikes.size(), 8u);
  for (size_t i = 1; i < strikes.size(); ++i) {
    double gap = strikes[i] - strikes[i - 1];
    EXPECT_NEAR(gap, std::round(gap), 0.02) << "whole seconds";
    EXPECT_GE(std::round(gap), 2);
    EXPECT_LE(std::round(gap), 3) << "the maximum itself is never drawn";
  }
  Win();
  size_t atWin = Plays("thunderA");
  // Ten seconds is more than three of the longest gaps, so a storm still running would be heard.
  Seconds(10);
  EXPECT_EQ(Plays("thunderA"), atWin) << "no thunder after the win";
}

TEST_F(AmbienceTest, RainSpreadsByTheScreensShapeAndFadesOutInTwentyFrames) {
  struct Case {
    float aspect;
    float spread;
  } cases[] = {{16.0f / 9, 8}, {1.78f, 8}, {2.0f, 10}, {19.5f / 9, 11}, {4.0f / 3, 8}};
  // 16:9 gives a spread of 8, and so does the narrower 4:3. Wider screens get more: 10 for 2:1 and
  // 11 for 19.5:9.
  for (const Case& c : cases) EXPECT_EQ(RainController::SpreadForAspect(c.aspect), c.spread) << c.aspect;

  auto make = [&] {
    eng::SceneObject* rain = eng::SceneObject::Create("Rain");
    eng::SceneObject* drops = eng::SceneObject::Create("drops", rain);
    for (int i = 0; i < 12; ++i) eng::SceneObject::Create("drop", drops)->AddComponent<eng::SpriteRenderer>();
    return rain->AddComponent<RainController>();
  };
  RainController* rain = make();
  rain->InitRain();
  EXPECT_EQ(rain->rainData.size(), 100u);
  EXPECT_EQ(level->_rainObject.Get(), &rain->gameObject());
  for (const auto& table : rain->rainData)
    for (eng::Vec2 p : table) {
      ASSERT_LE(std::abs(p.x), 8.0f);  // the test window is 16:9
      ASSERT_LE(std::abs(p.y), 6.0f);
    }
  eng::SceneObject* drop = rain->parts[3].Get();
  Frames(1);
  eng::Vec3 seen = drop->transform().localPosition();
  // Long enough for two jumps of 0.044 s, so the result does not hang on where within a step the
  // first position was read.
  Seconds(0.1);
  EXPECT_NE(drop->transform().localPosition(), seen) << "the drops jump every 0.044 s";

  rain->DisappearRain();
  Frames(19);
  ASSERT_TRUE(eng::FindObject("Rain"));
  // The twentieth frame ends the fade and one more is given for the object to be removed.
  Frames(1);
  Frames(1);
  EXPECT_FALSE(eng::FindObject("Rain")) << "gone after twenty frames of fading";

  // Set before InitRain, which fills the tables and so fixes their number.
  GameManager::Instance().isLowDevice = true;
  RainController* low = make();
  low->InitRain();
  EXPECT_EQ(low->rainData.size(), 30u) << "a low device keeps fewer tables";
}

TEST_F(AmbienceTest, ABatFliesBetweenMirroredEndsCriesOnceAFlightAndFadesAtDaybreak) {
  auto* bat = ClipActor<FlyingThingController>("bat", {2, 1.5f}, 2);
  bat->delay = 3;
  bat->speed = 10;
  bat->minYInterval = 0.5f;
  bat->maxYInterval = 1;
  bat->flyingThingAS = bat->gameObject().AddComponent<eng::SoundSource>();
  bat->flyingThingAS->clip = Clip("batCry");
  auto* crow = ClipActor<FlyingThingController>("bat", {-1, 2}, 2);
  Frames(1);
  // Each actor has its own range of sorting orders, 100 apart, so the parts of two overlapping
  // bats do not mix.
  EXPECT_EQ(bat->GetAnimationOfMovieClip()->spriteOrderForAnimation, 10000);
  EXPECT_EQ(crow->GetAnimationOfMovieClip()->spriteOrderForAnimation, 10100);
  // The start lies three units further out on the actor's own side: 2 becomes 5, and for the
  // second one -1 becomes -4. The end point is the start with x mirrored.
  EXPECT_EQ(bat->_initPoint, (eng::Vec3{5, 1.5f, 1}));
  EXPECT_EQ(bat->_endPoint, (eng::Vec3{-5, 1.5f, 1}));
  EXPECT_EQ(crow->_initPoint.x, -4);

  int flights = 0;
  float lowest = 99, highest = -99;
  for (int f = 0; f < 60 * 20; ++f) {
    // The state before the frame is kept so that only the change from resting to flying counts as
    // a new flight.
    bool wasFlying = bat->_isFlying;
    Frames(1);
    if (bat->_isFlying && !wasFlying) ++flights;
    if (bat->_isFlying) {
      float y = bat->transform().position().y;
      lowest = std::min(lowest, y), highest = std::max(highest, y);
      EXPECT_LE(std::abs(bat->transform().position().x), 5.001f);
    }
  }
  ASSERT_GE(flights, 2);
  // The height is the actor's own 1.5 plus an amount between minYInterval and maxYInterval: 1.5 +
  // 0.5 = 2.0 at the lowest and 1.5 + 1 = 2.5 at the highest.
  EXPECT_GE(lowest, 2.0f - 0.001f);
  EXPECT_LE(highest, 2.5f + 0.001f);
  // One cry for each flight, except that a flight still under way when the loop ends may not have
  // cried yet and is then taken off.
  EXPECT_EQ(Plays("batCry"), static_cast<size_t>(flights) - (bat->_isFlying && !bat->_wasScreamed ? 1 : 0));

  NotificationCenter::getI().postNotification(Constants::GOAWAY_FLY_NOTIFY, nullptr);
  Frames(9);
  EXPECT_TRUE(eng::FindObject("batActor")) << "still fading";
  Frames(3);
  // Both actors carry the name batActor, so finding none means that both have faded and gone.
  EXPECT_FALSE(eng::FindObject("batActor"));
}

TEST_F(AmbienceTest, DecorPlaysNowAndThenWithItsSoundAndStartsNothingAfterTheWin) {
  auto* crow = ClipActor<DecorAnimationController>("crow", {0, 0}, 1);
  crow->maxDelay = 2;
  crow->animationNames = {"look"};
  crow->soundsOfAnimations = {Clip("caw")};
  crow->audioSourceDecor = crow->gameObject().AddComponent<eng::SoundSource>();
  Seconds(6);
  EXPECT_GE(Plays("caw"), 2u);
  Win();
  Seconds(1);  // the animation under way finishes
  size_t atWin = Plays("caw");
  // Five times the longest delay, enough for a new animation to show itself if one were still
  // being started.
  Seconds(10);
  EXPECT_EQ(Plays("caw"), atWin);
  EXPECT_FALSE(crow->GetAnimationOfMovieClip()->isPlaying());
}

TEST_F(AmbienceTest, RagsOfAGroupFlapTogetherInGusts) {
  eng::SceneObject* group = eng::SceneObject::Create("Rags");
  std::vector<RagController*> rags;
  // The rags are made before the wind component and under the same group, and the first of them
  // becomes the one marked as ragAnimator.
  for (int i = 0; i < 3; ++i) rags.push_back(ClipActor<RagController>("crow", {i * 1.0f, 0}, 1, group));
  auto* wind = group->AddComponent<RagAnimatorScript>();
  wind->frequency = 2;
  Frames(1);
  EXPECT_TRUE(rags[0]->ragAnimator);
  EXPECT_FALSE(rags[1]->ragAnimator);
  int together = 0;
  for (int f = 0; f < 60 * 8; ++f) {
    Frames(1);
    bool a = rags[0]->GetAnimationOfMovieClip()->isPlaying();
    // Compared on every frame, so a rag that started or stopped even one frame late would fail.
    EXPECT_EQ(rags[1]->GetAnimationOfMovieClip()->isPlaying(), a);
    EXPECT_EQ(rags[2]->GetAnimationOfMovieClip()->isPlaying(), a);
    // Counts the frames with a flap. Without the check after the loop, three rags that never moved
    // would pass as moving together.
    together += a;
  }
  EXPECT_GT(together, 0) << "at least one gust";
}

TEST_F(AmbienceTest, LeavesTurnToTheirDayLookAfterTheFadeMessage) {
  eng::SceneObject* tree = eng::SceneObject::Create("Leaf");
  auto look = [&](const char* name) {
    eng::SceneObject* o = eng::SceneObject::Create(name, tree);
    // The renderer sits on a child of the look and not on the look itself, so the controller has
    // to search below it.
    eng::SceneObject::Create("picture", o)->AddComponent<eng::SpriteRenderer>();
    return o;
  };
  auto* leaf = tree->AddComponent<LeafController>();
  // Both looks are assigned before the first frame, in which the controller fetches their
  // renderers and hides the day look.
  leaf->badLeaf = look("night");
  leaf->goodLeaf = look("day");
  Frames(1);
  EXPECT_FLOAT_EQ(leaf->_goodLeafSR->color.a, 0);
  Seconds(2);
  EXPECT_FLOAT_EQ(leaf->_badLeafSR->color.a, 1) << "night until daybreak";
  NotificationCenter::getI().postNotification(Constants::FADE_MESSAGE_NOTIFY, nullptr);
  Seconds(4);
  // Near the end values and not equal to them, so the test does not depend on the last step of the
  // fade.
  EXPECT_LT(leaf->_badLeafSR->color.a, 0.05f);
  EXPECT_GT(leaf->_goodLeafSR->color.a, 0.95f);
}

}  // namespace
}  // namespace game::level_test
