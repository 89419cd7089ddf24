// The cannon: where a release sends the bomb, which releases it refuses, how the barrel follows
// a held finger, the recoil and the pause between shots, eliminator cannons, and what a shot
// tells the level.
#include <gtest/gtest.h>

#include "engine/input/input_event.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/engine.h"
#include "game/level/drop_sound_controller.h"
#include "game/level/last_touch_controller.h"
#include "tests/game/level/level_actor_fixture.h"

namespace game {
namespace {

using level_test::LevelActorTest;

// Each test gets a started cannon at (-4, -2). Shots are made in two ways: Click() and Mouse() go
// through the input queue and its checks, while ShootToPoint() is called directly to test the aim
// and the shot alone.
class CannonTest : public LevelActorTest {
 protected:
  void SetUp() override {
    LevelActorTest::SetUp();
    cannon = MakeCannon({-4, -2});
    Frames(1);  // the level and the cannon start
  }

  // The point the barrel turns about. Targets are given as offsets from it, so the expected angle
  // is simply the angle of the offset.
  eng::Vec3 Pivot() const { return cannon->_dulo->transform().position(); }
  float BarrelAngle() const { return cannon->_dulo->transform().localRotation(); }
  // Picks the bomb with the highest creation order, so it does not rely on the order in which the
  // world lists its objects. Gives null when there is no bomb.
  CannonBallController* NewestBomb() {
    CannonBallController* newest = nullptr;
    for (auto* b : engine().world().FindObjectsOfType<CannonBallController>())
      if (!newest || b->gameObject().creationOrder() > newest->gameObject().creationOrder()) newest = b;
    return newest;
  }

  // Takes a world point and converts it to screen coordinates, as input events carry those. The
  // event is queued here and has its effect when a frame runs.
  void Mouse(eng::InputEvent::Type type, eng::Vec2 world) {
    eng::InputEvent e{type};
    e.position = ScreenOf(world);
    engine().InjectInput(e);
  }
  // Press and release at a world point: the release is seen a frame after the press.
  void Click(eng::Vec2 world) {
    Mouse(eng::InputEvent::MouseDown, world);
    Mouse(eng::InputEvent::MouseUp, world);
    Frames(2);
  }

  CannonController* cannon = nullptr;
};

// An offset left of the pivot has its x raised to 0, and one below it has its y raised to 0: (-2,
// 3) becomes (0, 3), which is 90 degrees, and (3, -2) becomes (3, 0), which is 0 degrees. With
// (-2, -2) both go to 0, nothing is left to aim at and the shot is refused.
TEST_F(CannonTest, ReleasesAreClampedToTheQuarterBetweenRightAndUp) {
  struct Case {
    const char* where;
    eng::Vec2 offsetFromPivot;
    bool fires;
    float barrel;  // degrees, when it fires
  } cases[] = {
      {"above and left of the pivot: straight up", {-2, 3}, true, 90},
      {"right of and below the pivot: straight right", {3, -2}, true, 0},
      {"left of and below: onto the pivot itself", {-2, -2}, false, 0},
      {"up and to the right: as it is", {2, 2}, true, 45},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    CannonController* fresh = MakeCannon({0, -2});
    Frames(1);
    int bombs = BombsMade();
    eng::Vec3 pivot = fresh->_dulo->transform().position();
    fresh->ShootToPoint(pivot + eng::Vec3(c.offsetFromPivot, 0));
    // The recoil clip starts inside ShootToPoint(), so a refusal shows at once; the bomb itself
    // needs the 0.2 s that follow.
    EXPECT_EQ(fresh->_bazaMovieClip->GetAnimationOfMovieClip()->isPlaying(), c.fires);
    Seconds(0.2);
    EXPECT_EQ(BombsMade() - bombs, c.fires ? 1 : 0);
    if (c.fires) {
      EXPECT_NEAR(fresh->_dulo->transform().localRotation(), c.barrel, 1e-3f);
    }
    eng::Destroy(&fresh->gameObject());
    Seconds(0.6);
  }
}

// The speed on an axis is 5 times the offset. (0.39, 0.59) gives (1.95, 2.95), below the minimum
// on both axes, so it is refused. 0.41 gives 2.05 on x and 0.61 gives 3.05 on y, and either one is
// enough to fire.
TEST_F(CannonTest, TargetsTooCloseToTheMuzzleAreRefusedOnBothAxesAtOnce) {
  // Power 25: 5 units a second per unit of distance; the minimum is (2, 3).
  struct Case {
    eng::Vec2 fromMuzzle;
    bool fires;
  } cases[] = {
      {{0, 0}, false},        // the muzzle itself
      {{0.39f, 0.59f}, false},  // below both minimums
      {{0.41f, 0}, true},     // x alone is enough
      {{0, 0.61f}, true},     // and so is y alone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "offset " << c.fromMuzzle.x << ", " << c.fromMuzzle.y);
    CannonController* fresh = MakeCannon({0, -2});
    Frames(1);
    int bombs = BombsMade();
    // Measured from the muzzle and not the pivot, because the minimum speed applies to the path
    // from the muzzle to the target.
    fresh->ShootToPoint(fresh->MuzzlePosition() + eng::Vec3(c.fromMuzzle, 0));
    EXPECT_EQ(fresh->_bazaMovieClip->GetAnimationOfMovieClip()->isPlaying(), c.fires);
    Seconds(0.2);
    EXPECT_EQ(BombsMade() - bombs, c.fires ? 1 : 0);
    eng::Destroy(&fresh->gameObject());
    Seconds(0.6);
  }
  // Ties the numbers above to the code: one unit of distance gives a speed of 5.
  EXPECT_EQ(cannon->GetForceFrom({0, 0, 0}, {1, 0, 0}).x, 5.0f);
}

TEST_F(CannonTest, AHeldFingerTurnsTheBarrelFourDegreesAFrame) {
  eng::Vec2 straightUp = (Pivot() + eng::Vec3(0, 5, 0)).xy();
  Mouse(eng::InputEvent::MouseDown, straightUp);
  Frames(1);
  EXPECT_NEAR(BarrelAngle(), 4, 1e-4f);
  // With the frame before, 22 frames of 4 degrees make 88. A full step more would give 92, so the
  // next one covers just the 2 degrees left.
  Frames(21);
  EXPECT_NEAR(BarrelAngle(), 88, 1e-4f);  // 22 whole steps
  Frames(1);
  EXPECT_NEAR(BarrelAngle(), 90, 1e-4f);  // the 23rd is shortened onto the target
  Frames(3);
  EXPECT_NEAR(BarrelAngle(), 90, 1e-4f);
  // The button is still down, and holding it aims without firing.
  EXPECT_EQ(BombsMade(), 0);

  // Back down toward 30 degrees, step by step.
  eng::Vec2 thirty = (Pivot() + eng::Vec3(5 * std::cos(30 * eng::kDegToRad), 5 * std::sin(30 * eng::kDegToRad), 0)).xy();
  Mouse(eng::InputEvent::MouseMove, thirty);
  Frames(1);
  EXPECT_NEAR(BarrelAngle(), 86, 1e-3f);
  // From 90 to 30 degrees is 60, or 15 steps of 4. Sixteen frames have run by now, so the spare
  // one also shows that the barrel stays on its target.
  Frames(15);
  EXPECT_NEAR(BarrelAngle(), 30, 1e-2f);

  // A held point the gate refuses leaves the barrel where it is.
  Mouse(eng::InputEvent::MouseMove, (cannon->MuzzlePosition() + eng::Vec3(0.1f, 0.1f, 0)).xy());
  Frames(3);
  EXPECT_NEAR(BarrelAngle(), 30, 1e-2f);
}

TEST_F(CannonTest, ARecoilLeavesOneBombOnItsThirdFrameAndASecondReleaseReplacesTheTarget) {
  eng::Vec3 first = Pivot() + eng::Vec3(4, 1, 0);
  eng::Vec3 second = Pivot() + eng::Vec3(1, 4, 0);
  // These values differ from one another so that a setting copied to the wrong place on the bomb
  // would show in the checks further down.
  cannon->radiusExplosion = 2;
  cannon->pushPower = 150;
  cannon->cannonBallMass = 3;
  cannon->frictionBomb = 0.7f;
  cannon->bouncinessBomb = 0.3f;
  cannon->koeffForAnimation = 1.5f;
  cannon->ShootToPoint(first);
  Frames(1);  // the clip shows its second frame a frame or two later: the bomb is still inside
  ASSERT_EQ(BombsMade(), 0);
  // Arrives while the first recoil is still running and its bomb has not left, so it restarts the
  // clip and takes over the target. The barrel turns to about 76 degrees in one go, not by 4
  // degrees a frame as under a held finger.
  cannon->ShootToPoint(second);
  EXPECT_NEAR(BarrelAngle(), std::atan2(4.0f, 1.0f) * eng::kRadToDeg, 1e-3f);

  // Frames 1, 2, 3 of the restarted clip are 0.03 s apart: the bomb leaves 0.06 s later.
  Seconds(0.05);
  EXPECT_EQ(BombsMade(), 0);
  // 0.05 + 0.03 = 0.08 s, past the 0.06 s at which the third frame comes up.
  Seconds(0.03);
  ASSERT_EQ(BombsMade(), 1);
  CannonBallController* bomb = NewestBomb();
  ASSERT_TRUE(bomb);
  // The x speed tells the two targets apart: it has to match the second one, which lies 1 unit
  // right of the pivot and not 4.
  eng::Vec2 expected = cannon->GetForceFrom(cannon->MuzzlePosition(), second);
  EXPECT_NEAR(bomb->GetBombRigidBody()->velocity().x, expected.x, 1e-3f);
  // The bomb carries the cannon's settings.
  EXPECT_TRUE(bomb->_canBeIgnited);
  EXPECT_FALSE(bomb->sleepWhenStart);
  EXPECT_FALSE(bomb->GetBombRigidBody()->useAutoMass());
  EXPECT_FLOAT_EQ(bomb->GetBombRigidBody()->mass(), 3);
  EXPECT_FLOAT_EQ(bomb->koeffForAnimation, 1.5f);
  ASSERT_TRUE(bomb->GetComponent<DropSoundController>());
  EXPECT_FALSE(bomb->GetComponent<DropSoundController>()->preventArrangeSound);
  EXPECT_EQ(bomb->GetComponent<eng::Collider>()->material, (eng::PhysicsMaterial{0.7f, 0.3f}));
  ASSERT_TRUE(bomb->_explosionController);
  EXPECT_FLOAT_EQ(bomb->_explosionController->explosionRadius, 2);
  EXPECT_FLOAT_EQ(bomb->_explosionController->pushPower, 150);
  // Two releases but one bomb, so the level is told of one shot and counts one.
  EXPECT_EQ(Posted(Constants::SHOOT_CANNON_NOTIFY), 1);
  EXPECT_EQ(level->GetShotedBombs(), 1);

  Seconds(0.5);
  EXPECT_EQ(BombsMade(), 1);  // the replaced shot never fired
}

TEST_F(CannonTest, AReleaseDuringThePauseAfterTheBombLeftIsIgnored) {
  eng::Vec2 target = (Pivot() + eng::Vec3(3, 3, 0)).xy();
  // The target is up and to the right at 45 degrees, and the later click aims at about 76, so a
  // barrel that moved would be noticed.
  Click(target);
  Seconds(0.1);
  ASSERT_EQ(BombsMade(), 1);
  EXPECT_TRUE(cannon->IsPauseBeforeShoot());

  float angle = BarrelAngle();
  Click((Pivot() + eng::Vec3(1, 4, 0)).xy());  // 0.2 s after the bomb left: within the 0.5 s pause
  EXPECT_FLOAT_EQ(BarrelAngle(), angle);      // neither turned nor fired
  // Together with the time already gone, this takes the cannon past its 0.5 s pause, and the next
  // click is accepted.
  Seconds(0.5);
  EXPECT_EQ(BombsMade(), 1);
  EXPECT_FALSE(cannon->IsPauseBeforeShoot());

  Click(target);
  Seconds(0.1);
  EXPECT_EQ(BombsMade(), 2);
  EXPECT_EQ(Posted(Constants::SHOOT_CANNON_NOTIFY), 2);
}

TEST_F(CannonTest, InputIsIgnoredWithoutControlAfterTheWinInTutorialsAndWithoutALevel) {
  eng::Vec2 target = (Pivot() + eng::Vec3(3, 3, 0)).xy();
  cannon->canControl = false;
  Click(target);
  // Control is given back first, so that the win alone can be what stops the second click.
  cannon->canControl = true;
  cannon->LevelPassed();
  Click(target);
  Seconds(0.2);
  EXPECT_EQ(BombsMade(), 0);

  // A new cannon is needed, because the first one has been told of the win and would refuse the
  // click for that reason.
  CannonController* tutorial = MakeCannon({0, -2});
  level->tutorialLevel = true;
  Frames(1);
  Click((tutorial->_dulo->transform().position() + eng::Vec3(3, 3, 0)).xy());
  Seconds(0.2);
  EXPECT_EQ(BombsMade(), 0);
  // The tutorial hand fires through ShootToPoint, and a tutorial shot leaves no marker.
  level->lastTouchTemplate = eng::TemplateRef{"level/lastTouch"};
  // The same target that the click could not fire at now gives a bomb: the tutorial blocks the
  // player's input and not the shot itself.
  tutorial->ShootToPoint(tutorial->_dulo->transform().position() + eng::Vec3(3, 3, 0));
  Seconds(0.2);
  EXPECT_EQ(BombsMade(), 1);
  EXPECT_FALSE(level->lastTouchController);

  LevelController::levelController = nullptr;
  // Waits out the 0.5 s pause of the last shot, so the refusal below comes from the absent level
  // and not from the pause.
  Seconds(0.6);
  tutorial->ShootToPoint(tutorial->_dulo->transform().position() + eng::Vec3(3, 3, 0));
  EXPECT_FALSE(tutorial->_bazaMovieClip->GetAnimationOfMovieClip()->isPlaying());
}

TEST_F(CannonTest, OnPhonesTheFirstTouchAimsWhileDownAndFiresWhenItEnds) {
  platform::Profile::Get().isMobile = true;
  // Queues one touch event and runs a frame, so the checks after each call see its effect.
  auto touch = [&](eng::InputEvent::Type type, eng::Vec2 world) {
    eng::InputEvent e{type};
    e.position = ScreenOf(world);
    engine().InjectInput(e);
    Frames(1);
  };
  eng::Vec2 up = (Pivot() + eng::Vec3(0, 5, 0)).xy();
  touch(eng::InputEvent::TouchBegan, up);
  EXPECT_NEAR(BarrelAngle(), 4, 1e-4f);
  // No new event is sent; the finger's last position keeps the barrel turning, and three frames of
  // 4 degrees make 12.
  Frames(2);  // held still: it keeps turning
  EXPECT_NEAR(BarrelAngle(), 12, 1e-4f);
  Click(up);  // the mouse is not the finger here
  Seconds(0.2);
  EXPECT_EQ(BombsMade(), 0);
  touch(eng::InputEvent::TouchEnded, up);
  // The end of the touch sets the barrel straight to its target, without the steps left from where
  // it was.
  EXPECT_NEAR(BarrelAngle(), 90, 1e-3f);
  Seconds(0.2);
  EXPECT_EQ(BombsMade(), 1);
}

TEST_F(CannonTest, CountedShotsLeaveTheMarkerWhereTheFingerLetGo) {
  level->lastTouchTemplate = eng::TemplateRef{"level/lastTouch"};
  eng::Vec2 finger = (Pivot() + eng::Vec3(-1, 3, 0)).xy();  // left of the pivot: the aim is clamped, the marker is not
  Click(finger);
  Seconds(0.1);
  LastTouchController* marker = level->lastTouchController.Get();
  ASSERT_TRUE(marker);
  EXPECT_NEAR(marker->transform().position().x, finger.x, 1e-3f);
  EXPECT_NEAR(marker->transform().position().y, finger.y, 1e-3f);

  // Lets the pause after the first shot run out, otherwise the second click would be ignored and
  // the marker would not move.
  Seconds(0.5);
  eng::Vec2 next = (Pivot() + eng::Vec3(4, 2, 0)).xy();
  Click(next);
  Seconds(0.1);
  EXPECT_EQ(level->lastTouchController.Get(), marker);  // one marker per level, moved
  EXPECT_NEAR(marker->transform().position().x, next.x, 1e-3f);
}

TEST_F(CannonTest, BossLevelsFireTheBossBomb) {
  // With the cannon's own template empty, the bomb that still comes out on a boss level must come
  // from another one.
  cannon->cannonBallTemplate = {};
  level->bossLevel = true;
  cannon->ShootToPoint(Pivot() + eng::Vec3(3, 3, 0));
  Seconds(0.2);
  EXPECT_EQ(BombsMade(), 1);

  level->bossLevel = false;
  // The pause is over before the second shot, so the missing bomb is explained by the empty
  // template, which the log line confirms.
  Seconds(0.5);
  cannon->ShootToPoint(Pivot() + eng::Vec3(3, 3, 0));
  Seconds(0.2);
  EXPECT_EQ(BombsMade(), 1);
  EXPECT_TRUE(eng::Log::Contains("has no bomb template"));
}

class EliminatorCannonTest : public LevelActorTest {
 protected:
  // Sets the cannon up before its first frame, so callers must run Frames(1) afterwards for it to
  // start with these settings. A frequency of 0 means it does not fire by itself; otherwise the
  // value is the period in seconds. A scaleX of -1 mirrors the cannon.
  CannonController* Eliminator(eng::Vec2 at, eng::Vec2 aim, float frequency, float scaleX = 1) {
    CannonController* c = MakeCannon(at, scaleX);
    c->gameObject().SetTag("Untagged");
    c->eliminatorCannon = true;
    c->shotFrequency = frequency;
    aimPoint = eng::SceneObject::Create("aim");
    aimPoint->transform().SetPosition(eng::Vec3(aim, 0));
    // Gives the aim point something visible, so a test can check that the cannon hides it at the
    // start.
    aimPoint->AddComponent<eng::SpriteRenderer>();
    c->aimObject = aimPoint;
    return c;
  }
  eng::SceneObject* aimPoint = nullptr;
};

TEST_F(EliminatorCannonTest, FiresOnlyWhenAButtonSaysSoPostsNothingAndStopsAtSunrise) {
  CannonController* c = Eliminator({-4, -2}, {2, 1}, 0);
  Frames(1);
  EXPECT_FALSE(aimPoint->GetComponent<eng::SpriteRenderer>()->enabled());
  // Long enough for several shots at the one-second period used in the next test.
  Seconds(3);
  EXPECT_EQ(BombsMade(), 0);

  EXPECT_EQ(c->gameObject().SendMessage("ButtonPressedMessage"), 1);
  Seconds(0.2);
  EXPECT_EQ(BombsMade(), 1);
  EXPECT_EQ(Posted(Constants::SHOOT_CANNON_NOTIFY), 0);
  EXPECT_EQ(level->GetShotedBombs(), 0);

  // The pause after the first shot has run out by now, so the sunrise is what stops the second
  // press.
  Seconds(0.5);
  level->isSunriseStarted = true;
  c->gameObject().SendMessage("ButtonPressedMessage");
  Seconds(0.2);
  EXPECT_EQ(BombsMade(), 1);
}

TEST_F(EliminatorCannonTest, FiresByItselfAtItsPeriodAndIgnoresTheMouse) {
  Eliminator({-4, -2}, {2, 1}, 1);
  Frames(1);
  eng::InputEvent down{eng::InputEvent::MouseDown}, up{eng::InputEvent::MouseUp};
  down.position = up.position = ScreenOf({0, 3});
  engine().InjectInput(down);
  engine().InjectInput(up);
  // Still short of the first shot at 1 s, so a bomb here could come only from the mouse press and
  // release above.
  Seconds(0.9);
  EXPECT_EQ(BombsMade(), 0);
  // 0.9 + 2.3 = 3.2 s, after the third shot and well before a fourth at 4 s.
  Seconds(2.3);  // shots at 1, 2 and 3 s
  EXPECT_EQ(BombsMade(), 3);
  EXPECT_EQ(Posted(Constants::SHOOT_CANNON_NOTIFY), 0);
}

TEST_F(EliminatorCannonTest, AMirroredCannonPointsItsBarrelAtItsAim) {
  eng::Vec2 aim{-8, 1};
  CannonController* c = Eliminator({-2, -2}, aim, 0, -1);
  Frames(1);
  eng::Vec2 pivot = c->_dulo->transform().position().xy();
  // The direction from pivot to muzzle is compared and not the rotation, because mirroring changes
  // what a local angle means in the world.
  eng::Vec2 barrel = (c->MuzzlePosition().xy() - pivot).Normalized();
  eng::Vec2 wanted = (aim - pivot).Normalized();
  EXPECT_NEAR(barrel.x, wanted.x, 1e-3f);
  EXPECT_NEAR(barrel.y, wanted.y, 1e-3f);

  c->ButtonPressedMessage();
  Seconds(0.1);
  ASSERT_EQ(BombsMade(), 1);
  CannonBallController* bomb = engine().world().FindObjectOfType<CannonBallController>();
  ASSERT_TRUE(bomb);
  // The aim lies to the left, where a player's cannon would be held to straight up.
  EXPECT_LT(bomb->GetBombRigidBody()->velocity().x, 0);  // unclamped: off to the left
}

}  // namespace
}  // namespace game
