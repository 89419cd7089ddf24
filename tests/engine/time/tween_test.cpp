/*
 * Starts tweens on scene objects, steps frames of 1/60 s and compares the transforms midway and
 * after the end. End values are compared with ==, because a finished tween must land on its target
 * and not just near it. All tweens go through one service, and its count shows that finished
 * tweens, and those whose object is destroyed, have left it.
 */
#include <gtest/gtest.h>

#include "engine/scene/component.h"
#include "engine/time/tween.h"
#include "support/engine_fixture.h"

namespace {

using namespace eng;

class TweenTest : public testing_support::EngineTest {};

TEST_F(TweenTest, EndValuesAreExactAndTheCompletionRunsOnce) {
  auto* o = SceneObject::Create("o");
  int done = 0;
  TweenService().MoveTo(o, {3, -2, 0}, {.time = 0.5f, .ease = Ease::EaseInOutQuad, .onComplete = [&] { ++done; }});
  TweenService().ScaleTo(o, {2, 0.5f, 1}, {.time = 0.3f});
  TweenService().RotateTo(o, 720, {.time = 0.4f, .ease = Ease::Linear});
  // Frame 12 is inside all three tweens, which last 30, 18 and 24 frames. The eased move is at 0.4
  // of its time, so x is about 2 * 0.4 * 0.4 * 3 = 0.96.
  Frames(12);
  Vec3 mid = o->transform().position();
  EXPECT_GT(mid.x, 0.f);
  EXPECT_LT(mid.x, 3.f);
  EXPECT_NEAR(o->transform().localRotation(), 720 * 12 / 24.0f, 1.0f);  // no shortest-path wrapping
  Frames(30);
  EXPECT_EQ(o->transform().position(), (Vec3{3, -2, 0}));
  EXPECT_EQ(o->transform().localScale(), (Vec3{2, 0.5f, 1}));
  EXPECT_EQ(o->transform().localRotation(), 720.0f);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(TweenService().count(), 0u);
}

TEST_F(TweenTest, StopByNameStopsOnlyThatTween) {
  auto* o = SceneObject::Create("o");
  TweenService().MoveTo(o, {10, 0, 0}, {.name = "away", .time = 1});
  float last = 0;
  TweenService().ValueTo(o, 0, 1, {.name = "fade", .time = 1, .onUpdate = [&](float v) { last = v; }});
  Frames(10);
  TweenService().StopByName(o, "away");
  float x = o->transform().position().x;
  Frames(10);
  // A stopped tween leaves the object where it was; it does not jump to its end value of 10.
  EXPECT_EQ(o->transform().position().x, x);
  EXPECT_TRUE(TweenService().IsRunning(o, "fade"));
  Frames(60);
  EXPECT_EQ(last, 1.0f);
}

TEST_F(TweenTest, SpeedSetsTheDurationFromTheDistance) {
  auto* o = SceneObject::Create("o");
  // The duration comes from the distance, so the starting point has to be fixed before the tween
  // is made.
  o->transform().SetPosition({0, 0, 0});
  bool done = false;
  // 3 units at 6 units a second: half a second, 30 frames.
  TweenService().MoveTo(o, {3, 0, 0}, {.speed = 6, .ease = Ease::Linear, .onComplete = [&] { done = true; }});
  Frames(29);
  EXPECT_FALSE(done);
  EXPECT_NEAR(o->transform().position().x, 2.9f, 0.01f);
  Frames(1);
  EXPECT_TRUE(done);
}

TEST_F(TweenTest, RealTimeTweensRunWhileTheGameIsPausedAndGameTimeOnesWait) {
  auto* a = SceneObject::Create("a");
  auto* b = SceneObject::Create("b");
  TweenService().MoveTo(a, {1, 0, 0}, {.time = 0.25f, .realtime = true});
  TweenService().MoveTo(b, {1, 0, 0}, {.time = 0.25f});
  Time::SetTimeScale(0);
  // 20 frames outlast the 15 that 0.25 s takes, so only the stopped game time can hold b back.
  Frames(20);
  EXPECT_EQ(a->transform().position().x, 1.0f);
  EXPECT_EQ(b->transform().position().x, 0.0f);
}

TEST_F(TweenTest, ANewMoveReplacesTheRunningOneAndATweenDiesWithItsObject) {
  auto* o = SceneObject::Create("o");
  TweenService().MoveTo(o, {5, 0, 0}, {.time = 1});
  TweenService().MoveTo(o, {-5, 0, 0}, {.time = 0.5f});
  // The first move would still be running at frame 40 of its 60, so an exact -5 shows that it no
  // longer writes the position.
  Frames(40);
  EXPECT_EQ(o->transform().position().x, -5.0f);
  TweenService().MoveTo(o, {0, 0, 0}, {.time = 1});
  Destroy(o);
  Frames(2);
  EXPECT_EQ(TweenService().count(), 0u);
}

TEST_F(TweenTest, AShakeEndsWhereItStarted) {
  auto* o = SceneObject::Create("o");
  // A start other than zero tells a return to the starting angle from a reset to 0.
  o->transform().SetLocalRotation(10);
  TweenService().ShakeRotation(o, {0, 0, 3}, {.time = 0.3f, .local = true});
  Frames(5);
  EXPECT_NE(o->transform().localRotation(), 10.0f);
  Frames(20);
  EXPECT_EQ(o->transform().localRotation(), 10.0f);
}

TEST(Easing, EndsAreExactAndNamesRoundTrip) {
  // The loop relies on the enumerators running without gaps from 0 to EaseInOutElastic; a curve
  // added after that one is not covered here.
  for (int i = 0; i <= static_cast<int>(Ease::EaseInOutElastic); ++i) {
    Ease e = static_cast<Ease>(i);
    EXPECT_EQ(Evaluate(e, 0), 0.0f) << EaseName(e);
    EXPECT_EQ(Evaluate(e, 1), 1.0f) << EaseName(e);
    EXPECT_EQ(EaseFromName(EaseName(e)), e);
  }
  EXPECT_EQ(EaseFromName("inOutQuad"), Ease::EaseInOutQuad);
  EXPECT_EQ(EaseFromName("nonsense"), std::nullopt);
}

}  // namespace
