// The level HUD and the tutorial hands: the pause button and its enlarged touch area, the boss
// countdown, health bar and fader; hands that fade in, wait for their tap, fire the cannon
// there, and hand over to the next.
#include "engine/scene/reflection.h"
#include "engine/ui/image.h"
#include "engine/ui/soft_mask.h"
#include "engine/ui/text.h"
#include "game/animation/animations_storage.h"
#include "game/level/boss_level_links.h"
#include "game/level/hands_tutorial_controller.h"
#include "game/level/level_fixture.h"
#include "game/level/tutorial_hand_controller.h"

namespace game_testing {

// Does nothing on its own, so bossLives changes only when the test writes it.
class StandInBossLives : public game::BossLevelControllerBase {
 public:
  void StartBoss() override {}
};
TC_REGISTER_COMPONENT(StandInBossLives) {}

namespace {

using game::Constants;
using nlohmann::json;

TEST_F(LevelTest, ThePauseButtonTakesTapsInItsEnlargedAreaAndFadesWhileOff) {
  LoadLevel({.levelFields = {{"scaleForPauseButtonArea", 2}}});
  ASSERT_NE(hud(), nullptr);
  // The scale goes to the touch area alone; the picture keeps its size.
  EXPECT_EQ(hud()->touchAreaOfPauseButton->transform().localScale(), (eng::Vec3{2, 2, 1}));
  EXPECT_FALSE(hud()->timerOfStartBossLevel->gameObject().activeSelf());
  EXPECT_FALSE(hud()->healthBarParent->gameObject().activeSelf());
  EXPECT_EQ(hud()->fader->cutOff, 1.0f) << "the fader is open";
  Seconds(1.2);

  // Outside the picture but inside the doubled touch area.
  eng::Rect picture = hud()->pauseButton->GetComponent<eng::RectTransform>()->ScreenRect();
  // The unscaled touch area matches the picture. Doubled about its centre, it reaches half a
  // picture width further on each side, so a point 0.3 of a width to the left misses the picture
  // but hits the area.
  eng::Vec2 nearby{picture.x - picture.w * 0.3f, picture.center().y};
  Click(nearby);
  EXPECT_TRUE(eng::Log::Contains("pause"));
  ASSERT_NE(eng::FindObject("PauseMenu"), nullptr);
  EXPECT_FALSE(hud()->IsPauseButtonEnabled());
  EXPECT_FALSE(cannon()->canControl) << "the release that pressed pause fires nothing";
  game::NotificationCenter::getI().postNotification(Constants::LEVEL_RESUME_NOTIFY, nullptr);
  Seconds(1);
  EXPECT_GT(hud()->pauseButton->color.a, 0.99f);
  EXPECT_TRUE(hud()->IsPauseButtonEnabled());
  // The win switches it off and it fades away.
  KillMonsters(1);
  // Checked before another frame runs: the button must be off as soon as the last monster's death
  // is posted, while its picture takes time to fade.
  EXPECT_FALSE(hud()->IsPauseButtonEnabled());
  Seconds(1);
  EXPECT_LT(hud()->pauseButton->color.a, 0.01f);
  Click(nearby);
  // The one entry is from the first click; a second would mean that the faded button still
  // answered.
  EXPECT_EQ(eng::Log::Count("pause"), 1u) << "a switched-off button takes no press";
}

TEST_F(LevelTest, TheBossHealthBarFollowsTheLivesAndNeverGoesNegative) {
  LoadLevel({.extraObjects = json::array({{{"name", "Boss"}, {"components", json::array({{{"type", "StandInBossLives"}}})}}})});
  auto* boss = engine().world().FindObjectOfType<StandInBossLives>();
  // The published boss is set by hand, and being static it outlasts this test; the reset at the
  // end keeps later tests from reaching a boss that is gone.
  game::BossLevelControllerBase::bossLevelController = boss;
  eng::Transform& fill = hud()->healthBar->transform();
  // Lives count as percent of the bar's width: 60 gives x 0.6 with y unchanged. At 0 or below the
  // scale is zero in both directions, so -20 doesn't flip the bar.
  for (auto [lives, scale] : {std::pair{100, eng::Vec3{1, 1, 1}}, {60, {0.6f, 1, 1}}, {0, {0, 0, 0}}, {-20, {0, 0, 0}}}) {
    boss->bossLives = lives;
    game::NotificationCenter::getI().postNotification(Constants::UPDATE_ONE_PIECE_OF_LIVE_NOTIFY, nullptr);
    EXPECT_NEAR(fill.localScale().x, scale.x, 1e-6) << lives;
    EXPECT_NEAR(fill.localScale().y, scale.y, 1e-6) << lives;
  }
  game::BossLevelControllerBase::bossLevelController.Reset();
}

TEST_F(LevelTest, TheFaderClosesStepByStepThenRunsItsAction) {
  LoadLevel();
  int ran = 0;
  hud()->FadeOutFader([&] { ++ran; });
  // The first step is taken within the call itself, which brings the open fader from 1 to 0.99
  // before a frame has run.
  EXPECT_NEAR(hud()->fader->cutOff, 0.99f, 1e-5);
  // The remaining way down from 0.99 takes about a hundred frames. The cap of 300 turns an action
  // that never runs into a failure instead of an endless loop.
  int frames = 0;
  while (!ran && frames < 300) Frames(1), ++frames;
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(hud()->fader->cutOff, 0.0f);
  EXPECT_NEAR(frames, 100, 2) << "0.01 a step, one step a frame";
}

TEST_F(LevelTest, ACountdownStepShowsItsNumberWithItsSound) {
  LoadLevel();
  // Above zero the step uses the usual sound, at zero the final one; both clips come from the HUD
  // template.
  hud()->SetTimerNumer(3);
  EXPECT_EQ(hud()->timerOfStartBossLevel->text, "3");
  EXPECT_EQ(hud()->audioSourceLevelUI->clip, hud()->countdownUsual);
  hud()->SetTimerNumer(0);
  EXPECT_EQ(hud()->timerOfStartBossLevel->text, "0");
  EXPECT_EQ(hud()->audioSourceLevelUI->clip, hud()->countdownFinal);
}

// ---- Tutorial hands -------------------------------------------------------------------------------

// The hand's clip: the hand alone at rest, a 40-frame tap gesture with its two rings.
std::string HandClip() {
  // A frame is the number of parts, then for each part "#", its index and seven values divided by
  // "$". So frame(1) gives "1#0$0$0$0$1$1$1".
  auto frame = [](int parts) {
    std::string f = std::to_string(parts);
    for (int i = 0; i < parts; ++i) f += "#" + std::to_string(i) + "$0$0$0$1$1$1";
    return f;
  };
  // Entries are divided by "@" and hold a name, a frame count and that many frames, divided by
  // "*". The 40 after "touch" must match the loop below, which appends the frames.
  std::string text = "parts*1*" + frame(3) + "@first*1*" + frame(1) + "@wholeHandFrame*1*" + frame(1) + "@touch*40";
  for (int i = 0; i < 40; ++i) text += "*" + frame(3);
  return text;
}

// The point child has no position of its own, so it lies exactly on the hand's spot; that is why
// the tests expect the cannon to aim at the spot. A ref such as "h1/point" is the hand's id
// followed by the child's name.
json Hand(const char* id, eng::Vec2 spot) {
  json parts = json::array();
  // The sprite names are the part indexes used in HandClip, so the two have to change together.
  for (const char* p : {"0", "1", "2"}) parts.push_back({{"name", p}, {"components", json::array({{{"type", "SpriteRenderer"}}, {{"type", "ReattachSpriteForObject"}}})}});
  return {{"id", id}, {"name", std::string("tutorialHand ") + id}, {"position", {spot.x, spot.y}},
          {"components", json::array({{{"type", "TutorialHandController"},
                                       {"pointForTap", {{"ref", std::string(id) + "/point"}}},
                                       {"pointForVisualTap", {{"ref", std::string(id) + "/point"}}}}})},
          {"children", json::array({{{"name", "tutorialHand"}, {"components", json::array({{{"type", "AnimationMovieClipController"}}})},
                                     {"children", parts}},
                                    {{"name", "point"}}})}};
}

class Tutorial : public LevelTest {
 protected:
  void SetUp() override {
    LevelTest::SetUp();
    // Loaded before any scene with hands exists, under the same name as the hand's child object. A
    // failure here keeps the test body from running.
    ASSERT_TRUE(game::AnimationsStorage::InitAnimationFromString(HandClip(), "tutorialHand"));
  }
  void Load() {
    LevelOptions o;
    o.tutorial = true;
    // The order in _hands is the order of appearance: h1 at (2, 1) first, then h2 at (4, 2), three
    // seconds after the one before is used up.
    o.extraObjects = json::array({{{"id", "hands"}, {"name", "Hands"},
                                   {"components", json::array({{{"type", "HandsTutorialController"},
                                                                {"delayBetweenHands", 3},
                                                                {"_hands", {{{"ref", "h1"}, {"component", "TutorialHandController"}},
                                                                            {{"ref", "h2"}, {"component", "TutorialHandController"}}}}}})}},
                                  Hand("h1", {2, 1}), Hand("h2", {4, 2})});
    LoadLevel(o);
  }
  // Needs Load to have run, and i to be 0 or 1; neither is checked.
  game::TutorialHandController* HandAt(int i) {
    auto* hands = engine().world().FindObjectOfType<game::HandsTutorialController>();
    return hands->_hands[i].Get();
  }
  eng::SpriteRenderer* FirstSprite(int i) { return HandAt(i)->_firstAnimationChild.Get(); }
  // The point goes through the main camera, so tests can give taps in the same units as the hands'
  // spots. Like any click, it takes two frames.
  void TapWorld(eng::Vec2 world) { Click(eng::Camera::main()->WorldToScreen(world)); }
};

TEST_F(Tutorial, AHandFadesInOverTenFramesAndThenRepeatsItsGesture) {
  Load();
  ASSERT_TRUE(HandAt(0)->gameObject().activeSelf());
  EXPECT_FALSE(HandAt(1)->gameObject().activeSelf()) << "one hand at a time";
  // LoadLevel has already run one frame, hence one step of 0.1. Nine more frames make ten steps,
  // and the gesture is expected one frame after full opacity.
  EXPECT_NEAR(FirstSprite(0)->color.a, 0.1f, 1e-5) << "the first fade step at the end of the first frame";
  Frames(9);
  EXPECT_EQ(FirstSprite(0)->color.a, 1.0f);
  Frames(1);
  EXPECT_TRUE(HandAt(0)->GetAnimationOfMovieClip()->isPlaying()) << "the gesture";
}

TEST_F(Tutorial, AnEarlyTapUsesUpTheHandWithoutFiringAndATapOutsideItsRadiusDoesNothing) {
  Load();
  // At 3.01 the tap is 1.01 from the hand's x of 2. The next one is off by 0.5 and 0.2, about 0.54
  // away, and so counts.
  TapWorld({2.0f + 1.01f, 1});  // just outside the radius of 1
  EXPECT_FALSE(HandAt(0)->_isExposed);
  TapWorld({2.5f, 1.2f});  // within 0.3 s of the start: the cannon has no control yet
  EXPECT_TRUE(HandAt(0)->_isExposed);
  // A cannon that was never aimed still has the zero vector.
  EXPECT_EQ(cannon()->_fingerPosition, (eng::Vec3{}));
  Seconds(1);
  EXPECT_FALSE(HandAt(0)->gameObject().activeSelf()) << "it faded out and went";
}

TEST_F(Tutorial, ATappedHandFiresAtItsSpotAndTheNextHandFollowsAfterTheDelay) {
  Load();
  // Waits past the first 0.3 s, in which the cannon takes no control and a tap would only use up
  // the hand.
  Seconds(0.5);
  // Tapped off centre on purpose: a finger position of (2, 1) rather than (2.4, 0.8) shows that
  // the hand's spot is used, not the tap.
  TapWorld({2.4f, 0.8f});
  EXPECT_EQ(cannon()->_fingerPosition, (eng::Vec3{2, 1, 0})) << "the cannon fires at the hand's spot";
  // 2.9 s and then 0.2 s more enclose the delay of 3 s from both sides.
  Seconds(2.9);
  EXPECT_FALSE(HandAt(1)->gameObject().activeSelf());
  Seconds(0.2);
  ASSERT_TRUE(HandAt(1)->gameObject().activeSelf());
  Seconds(0.5);
  TapWorld({4, 2});
  EXPECT_EQ(cannon()->_fingerPosition, (eng::Vec3{4, 2, 0}));
  Seconds(5);
  auto* hands = engine().world().FindObjectOfType<game::HandsTutorialController>();
  // One past the last index, as there are two hands; the wait of 5 s is longer than the delay, so
  // a further hand would have shown by now.
  EXPECT_EQ(hands->_currentHand, 2);
  EXPECT_FALSE(HandAt(0)->gameObject().activeSelf());
  EXPECT_FALSE(HandAt(1)->gameObject().activeSelf()) << "no hand follows the last";
}

TEST_F(Tutorial, AnEliminatorHandWaitsForItsBrickAndLeavesAfterItsGesture) {
  Load();
  HandAt(0)->eliminatorHand = true;
  Seconds(0.5);
  TapWorld({2, 1});
  EXPECT_FALSE(HandAt(0)->_isExposed) << "an eliminator hand reads no taps";
  // Reported twice, yet the hand is used up once: the second call must neither fire the cannon nor
  // upset the change to the next hand.
  HandAt(0)->BrickOfEliminatorHandExposed();
  HandAt(0)->BrickOfEliminatorHandExposed();
  EXPECT_TRUE(HandAt(0)->_isExposed);
  EXPECT_EQ(cannon()->_fingerPosition, (eng::Vec3{})) << "nothing is fired";
  // By 2.5 s the first hand has gone; one more second makes 3.5 s, past the delay of 3 s, so the
  // second hand must be there.
  Seconds(2.5);
  EXPECT_FALSE(HandAt(0)->gameObject().activeSelf());
  Seconds(1);
  EXPECT_TRUE(HandAt(1)->gameObject().activeSelf());
}

}  // namespace
}  // namespace game_testing
