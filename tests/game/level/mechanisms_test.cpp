// Buttons, presses, motors and grinders, and the containers that break open: monster boxes,
// barrels and blobs. Played on the breakables' level with the game's own templates.
#include <cmath>

#include "engine/audio/sound_source.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/circle_collider.h"
#include "engine/physics/joint.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/sprite_renderer.h"
#include "game/level/barrel_controller.h"
#include "game/level/batut_controller.h"
#include "game/level/blob_controller.h"
#include "game/level/button_level_controller.h"
#include "game/level/fire_controller.h"
#include "game/level/mechanism_controller.h"
#include "game/level/monster_box_controller.h"
#include "game/level/motor_joint_controller.h"
#include "game/level/nibbo_controller.h"
#include "game/level/press_controller.h"
#include "game/level/saw_sound_trigger.h"
#include "tests/game/level/level_breakables_fixture.h"

namespace game::level_test {
namespace {

// Plays out the level's machinery and breakables one at a time. A test makes objects from
// templates, sets their fields before the next frame, then drives them either by physics or by
// calling the message or collision handler directly, so that the moment of the hit is exact. Time
// moves on only through Frames, Seconds and RunUntil. The outcome is read from public fields, from
// the sounds played and from the deaths recorded; the sound counts run on through a test, so a
// second strike is expected to bring a count to 2, not to 1.
class MechanismsTest : public BreakablesTest {
 protected:
  void SetUp() override {
    BreakablesTest::SetUp();
    // The clips are registered before any test makes a template. A failed assertion here ends
    // SetUp, and GoogleTest then skips the test body, so a broken clip shows up as its own failure
    // with its name.
    for (const char* clip : {"dustPuff", "motor", "grinder", "grinderBulk", "batut", "blob", "explosion", "fire"})
      ASSERT_TRUE(AnimationsStorage::InitAnimationFromString(StandInClipText(clip), clip)) << clip;
  }
  // Turns the cycle off before a frame has passed, so the press strikes only when a test or a
  // button tells it to.
  PressController* Press(eng::Vec2 at) {
    auto* press = Make<PressController>("level/press", at);
    press->cycled = false;
    return press;
  }
  size_t PressSounds(const char* which) { return Plays(std::string("sounds/") + which); }
};

// Follows the whole chain: the bomb pushes the button, the button messages the press, the head
// falls, the monster dies. The second half repeats the strike without the button.
TEST_F(MechanismsTest, ABombOnAButtonFiresAPressThatKillsTheMonsterWithOneSetOfSoundsAStrike) {
  Ground(-2);
  // The head's foot comes down onto the ground: 1.6 − 1.3 − 0.3 − 2.0 = −2.
  PressController* press = Press({3, 1.6f});
  MonstrController* monster = Monster({3, -1.6f});
  auto* button = Make<ButtonLevelController>("level/button", {-4, -1.83f});
  // The button holds a list of handles to the objects it messages; without this entry it would go
  // down and nothing would follow.
  button->objectForButtonMessage = {eng::Handle<eng::SceneObject>(&press->gameObject())};
  // The wait does two jobs: the monster comes to rest under the head, and a press that cycled in
  // spite of its flag would have time to give itself away.
  Seconds(1.6);  // the monster settles; nothing falls yet
  ASSERT_FALSE(monster->deathPosted());
  EXPECT_EQ(PressSounds("pressDown"), 0u) << "a press that is not cycled waits for its button";

  FiredBomb({-4, 0}, {0, -2});
  // The return value serves as the time of the press for the 0.6 s bound below. It means that only
  // if the condition was met, hence the assertion on the button before it is used.
  double pressedAt = RunUntil([&] { return button->_isPressed; }, 2);
  ASSERT_TRUE(button->_isPressed);
  RunUntil([&] { return monster->deathPosted(); }, 1);
  EXPECT_TRUE(monster->deathPosted()) << "the head came down on it";
  EXPECT_LT(engine().time().time - pressedAt, 0.6);
  // Long enough for the punch and the way back up, so the counts cover one complete strike, and
  // any strike too many would be counted as well.
  Seconds(3);
  EXPECT_EQ(PressSounds("pressDown"), 1u);
  EXPECT_EQ(PressSounds("pressPunch"), 1u);
  EXPECT_EQ(PressSounds("pressUp"), 1u);
  // Goes up by one for each strike, however many sounds the strike makes: 1 here, 2 after the
  // next.
  EXPECT_EQ(level->forPressChangingPC, 1);
  // Back up, fired again: one more strike, one more of each sound, and still no cycle.
  press->ButtonPressedMessage();
  Seconds(4);
  EXPECT_EQ(PressSounds("pressDown"), 2u);
  EXPECT_EQ(PressSounds("pressPunch"), 2u);
  EXPECT_EQ(PressSounds("pressUp"), 2u);
  EXPECT_EQ(level->forPressChangingPC, 2);
}

// Three messages reach one press: at the start and, while the head is falling, at 0.2 s and 0.4 s.
// The position is checked at 0.8 s, when the head is down.
TEST_F(MechanismsTest, ASecondButtonPressMidDropAddsNoSecondDrop) {
  PressController* press = Press({0, 2});
  Frames(1);
  eng::SceneObject* head = press->pressObject.Get();
  ASSERT_TRUE(head);
  // Read after the first frame and before any message, so it is the resting height both later
  // checks measure from.
  const float up = head->transform().localPosition().y;
  press->ButtonPressedMessage();
  Seconds(0.2);
  press->ButtonPressedMessage();
  Seconds(0.2);
  press->ButtonPressedMessage();
  Seconds(0.4);
  // If a later message had started a drop of its own from a half-lowered head, the head would end
  // below this height.
  EXPECT_NEAR(head->transform().localPosition().y, up - press->distance, 1e-3) << "one drop, all the way down";
  Seconds(3);
  EXPECT_EQ(level->forPressChangingPC, 1);
  EXPECT_EQ(PressSounds("pressDown"), 1u);
  EXPECT_EQ(PressSounds("pressPunch"), 1u);
  // The head must also return to where it began; a drift here would add up strike after strike.
  EXPECT_NEAR(head->transform().localPosition().y, up, 1e-3);
}

TEST_F(MechanismsTest, AButtonHeldOnlyByAHiddenObjectRisesAtItsNextCheck) {
  Ground(-2);
  auto* button = Make<ButtonLevelController>("level/button", {0, -1.83f});
  Critter* stone = MakeCritter({0, -1.3f});
  // Given gravity so that it drops onto the button by itself.
  stone->GetComponent<eng::RigidBody>()->SetGravityScale(1);
  RunUntil([&] { return button->_isPressed; }, 2);
  ASSERT_TRUE(button->_isPressed);
  // The 0.4 s allowed further down has to contain a check, so this longer wait spans several, and
  // each must have found the stone still there.
  Seconds(1.5);
  EXPECT_TRUE(button->_isPressed) << "the stone still lies on it";
  // Hiding leaves no exit behind; the check must not keep the button down for good.
  stone->gameObject().SetActive(false);
  Seconds(0.4);
  EXPECT_FALSE(button->_isPressed);
}

TEST_F(MechanismsTest, AReversedMotorEasesToItsSpeedAndASwitchMidChangeEasesFromWhereItIs) {
  // Bolt, wheel and motor share one position, because the motor joins what it finds where it
  // stands. The test after this one puts a motor where there is nothing to join.
  Make<StaticMovieClip>("level/pivotBolt", {0, 0});
  Critter* wheel = MakeCritter({0, 0});
  auto* motor = Make<MotorJointController>("level/motor", {0, 0});
  // A negative power turns the wheel the other way, so speeding up means the value falls from 0 to
  // -120 and the comparisons below run downwards.
  motor->power = -120;
  motor->cycled = false;
  Frames(2);
  ASSERT_TRUE(motor->__jointScript) << "it joined the bolt and the wheel";
  EXPECT_EQ(motor->motorSpeed(), 0);

  motor->ButtonPressedMessage();
  Frames(1);
  float previous = motor->motorSpeed();
  EXPECT_LT(previous, 0);
  EXPECT_GT(previous, -120) << "the speed eases, it does not jump";
  // Sixty frames are one second. The speed may fall or stay, but not rise by more than rounding,
  // which catches a motor that flips between its target and zero.
  for (int i = 0; i < 60; ++i) {
    Frames(1);
    EXPECT_LE(motor->motorSpeed(), previous + 1e-4f) << "no jumping on and off, frame " << i;
    previous = motor->motorSpeed();
  }
  // Equality up to float rounding: the easing has to land on the power itself and then clear its
  // flag, not creep towards it for ever.
  EXPECT_FLOAT_EQ(motor->motorSpeed(), -120);
  EXPECT_FALSE(motor->_isChangingSpeed);
  // Half the motor's speed is enough here; the point is that the joint really drives the body.
  EXPECT_LT(wheel->GetComponent<eng::RigidBody>()->angularVelocity(), -60) << "the wheel turns with it";

  // Off and quickly on again: the change reverses from the current speed.
  motor->ButtonPressedMessage();
  // Four frames into the stop the speed lies strictly between -120 and 0, which is what makes the
  // next press a switch in mid-change.
  Frames(4);
  const float midway = motor->motorSpeed();
  EXPECT_GT(midway, -120);
  EXPECT_LT(midway, 0);
  motor->ButtonPressedMessage();
  Frames(1);
  // One frame after the switch the speed is already heading back to -120 from midway. A change
  // that restarted from 0 would fail the first check, and one that jumped would fail the second.
  EXPECT_LT(motor->motorSpeed(), midway);
  EXPECT_GT(motor->motorSpeed(), -120);
}

TEST_F(MechanismsTest, AMotorThatBuiltNoJointIgnoresButtons) {
  // Neither a bolt nor a wheel stands here, so __jointScript stays empty. The button message must
  // then leave the state alone and start no motor loop.
  auto* motor = Make<MotorJointController>("level/motor", {5, 5});
  motor->cycled = false;
  Frames(2);
  ASSERT_FALSE(motor->__jointScript);
  motor->ButtonPressedMessage();
  Frames(3);
  EXPECT_TRUE(motor->_isStopped);
  EXPECT_FALSE(motor->_isChangingSpeed);
  EXPECT_EQ(Plays("sounds/motorLoop"), 0u);
}

TEST_F(MechanismsTest, AGrinderEatsAMonsterWithTwoCollidersOnce) {
  auto* grinder = Make<MechanismController>("level/grinder", {0, -1});
  // Placed six units from the grinder so that physics brings nothing into the mouth; the entries
  // counted are the calls made below.
  MonstrController* monster = Monster({6, 0});
  auto* second = monster->gameObject().AddComponent<eng::CircleCollider>();
  second->radius = 0.2f;
  Frames(2);
  auto* mouth = grinder->transform().Find("mouth")->gameObject().GetComponent<MechanismTrigger>();
  ASSERT_TRUE(mouth);
  std::vector<eng::Collider*> colliders = monster->GetComponents<eng::Collider>();
  ASSERT_EQ(colliders.size(), 2u);
  // A body with two colliders can report two entries. Both are delivered with no frame between
  // them, so the grinder has to remember the monster itself and cannot count on its being gone by
  // the second.
  for (eng::Collider* c : colliders) mouth->OnTriggerEnter(*c);
  Seconds(0.2);
  EXPECT_EQ(grinder->eaten, 1);
  EXPECT_EQ(deaths->senders.size(), 1u);
  EXPECT_EQ(Plays("sounds/grinderCrunch"), 1u);
}

// Checks the box in three states: closed, with its monsters hidden; broken, with them set free;
// and finally removed. The second Explode must add neither boards nor sound.
TEST_F(MechanismsTest, ABoxReleasesFourLiveMonstersThatCountAsFour) {
  Ground(-2);
  auto* box = Make<MonsterBoxController>("level/monsterBox", {0, -1.5f});
  eng::Handle<MonsterBoxController> boxHandle(box);
  Frames(1);
  // A box broken in its first frame still launches every board prepared.
  ASSERT_EQ(box->_monstersControllers.size(), 4u);
  // The four exist already but are inactive, which is why the search by tag on the next line finds
  // none.
  for (auto& m : box->_monstersControllers) EXPECT_FALSE(m->gameObject().activeSelf());
  EXPECT_EQ(eng::FindObjectsWithTag("Monster").size(), 0u) << "the ones inside count through the box";
  box->Explode(nullptr);
  box->Explode(nullptr);
  Frames(5);
  std::vector<MonstrController*> out;
  for (auto& m : box->_monstersControllers) {
    ASSERT_TRUE(m);
    EXPECT_TRUE(m->gameObject().activeInHierarchy());
    // These carry 35 lives, where a monster placed directly starts with 30 in the monster tests.
    EXPECT_EQ(m->lives, 35);
    // Being without a parent is what lets them outlive the box, which is destroyed later; children
    // would go with it.
    EXPECT_EQ(m->transform().parent(), nullptr);
    out.push_back(m.Get());
  }
  EXPECT_EQ(PiecesNamed("boxBoard").size(), 4u);
  EXPECT_EQ(Plays("sounds/boxCrack"), 1u);
  // Taken after the release and before the kills, so the difference of four comes from the deaths
  // alone.
  const int before = level->_totalMonsters;
  for (MonstrController* m : out) m->Explode(nullptr);
  Seconds(1);
  EXPECT_EQ(deaths->senders.size(), 4u);
  EXPECT_EQ(level->_totalMonsters, before - 4);
  Seconds(2);
  EXPECT_FALSE(boxHandle) << "the empty box is gone";
}

TEST_F(MechanismsTest, ABoxThatFallsOffTheLevelBreaksByItself) {
  auto* box = Make<MonsterBoxController>("level/monsterBox", {0, 0});
  // There is no ground in this test, so the box falls freely past this height. The half unit
  // allowed below means it must be under -5.5 when it is found dead.
  box->yForDie = -6;
  RunUntil([&] { return box->_isDead; }, 3);
  EXPECT_TRUE(box->_isDead);
  EXPECT_LT(box->transform().position().y, -6 + 0.5f);
}

TEST_F(MechanismsTest, ABarrelsFireOutlivesTheBarrel) {
  Ground(-2);
  auto* barrel = Make<BarrelController>("level/barrel", {0, -1.45f});
  Frames(10);
  ASSERT_TRUE(barrel->inited);
  // The number of staves varies between barrels, so later checks compare with the number this
  // barrel chose.
  EXPECT_TRUE(barrel->stavesWanted == 6 || barrel->stavesWanted == 7) << barrel->stavesWanted;
  eng::Handle<BarrelController> handle(barrel);
  // A handle of its own, because the barrel that holds the original is gone by the time the fire
  // is checked again.
  eng::Handle<FireController> fire = barrel->__fireController;
  ASSERT_TRUE(fire);
  barrel->Explode(nullptr);
  Frames(10);
  EXPECT_EQ(PiecesNamed("barrelStave").size(), static_cast<size_t>(barrel->stavesWanted));
  EXPECT_TRUE(fire->gameObject().activeInHierarchy());
  EXPECT_NEAR(fire->transform().position().x, 0, 0.5f) << "the fire burns where the barrel stood";
  // With the ten frames above, this is about 5.7 s after the explosion, past the barrel's removal.
  Seconds(5.5);
  EXPECT_FALSE(handle) << "the barrel is removed after 5 s";
  ASSERT_TRUE(fire) << "its fire goes on";
  EXPECT_TRUE(fire->gameObject().activeInHierarchy());
}

TEST_F(MechanismsTest, ABarrelBlownUpInItsFirstFrameStillScattersEveryStave) {
  Ground(-2);
  auto* barrel = Make<BarrelController>("level/barrel", {0, -1.45f});
  // Init runs by hand and Explode follows with no frame between, so whatever the staves need must
  // be ready when Init returns.
  barrel->Init();
  barrel->Explode(nullptr);
  Frames(10);
  EXPECT_GE(barrel->stavesWanted, 6);
  EXPECT_EQ(PiecesNamed("barrelStave").size(), static_cast<size_t>(barrel->stavesWanted));
}

// Two equal critters stand two units to either side of the blob, and the wall at x = -1 covers the
// left one. The only difference between them is the wall, so a speed on one side and none on the
// other shows that the shove is blocked by what lies between.
TEST_F(MechanismsTest, ABlobsShoveIsBlockedByAWallAndExplosionsDoNotBurstIt) {
  auto* blob = Make<BlobController>("level/blob", {0, 0});
  Critter* open = MakeCritter({2, 0});
  Critter* shielded = MakeCritter({-2, 0});
  StaticBox("wall", {-1, 0}, {0.2f, 4});
  Frames(2);
  blob->Explode(eng::SceneObject::Create("blast"));
  Frames(2);
  EXPECT_FALSE(blob->_blobed) << "explosions do not burst blobs";
  // Running out of lives is what bursts it, in contrast to the Explode call above.
  blob->NoLives();
  Seconds(0.4);
  EXPECT_TRUE(blob->_blobed);
  EXPECT_GT(open->GetComponent<eng::RigidBody>()->velocity().x, 0.5f) << "shoved away";
  EXPECT_NEAR(shielded->GetComponent<eng::RigidBody>()->velocity().x, 0, 1e-3) << "the wall shields it";
  eng::Handle<BlobController> handle(blob);
  Seconds(6);
  EXPECT_FALSE(handle);
}

TEST_F(MechanismsTest, ATrampolineIsDeadForItsFirstSecondThenThrowsWhatFallsOnItBackUp) {
  auto* batut = Make<BatutController>("level/trampoline", {0, -2});
  auto* pad = batut->GetComponent<eng::BoxCollider>();
  ASSERT_TRUE(pad);
  Frames(1);
  EXPECT_FALSE(batut->_canWork);
  EXPECT_EQ(pad->material.bounciness, 0) << "no bounce while the level settles";
  // Something landing in the first second neither bounces nor boings.
  batut->OnCollisionEnter(eng::Collision{});
  // With the frame before it this makes about 0.82 s, still inside the dead second; the 0.3 s that
  // follow bring it to about 1.12 s and past it.
  Seconds(0.8);
  EXPECT_FALSE(batut->_canWork);
  EXPECT_EQ(Plays("sounds/trampoline"), 0u);
  Seconds(0.3);
  ASSERT_TRUE(batut->_canWork);
  EXPECT_GT(pad->material.bounciness, 1) << "springier than a plain floor";

  Critter* ball = MakeCritter({0, 0});
  ball->GetComponent<eng::RigidBody>()->SetGravityScale(1);
  // An upward speed can only come from the pad, since gravity pulls the ball down.
  RunUntil([&] { return ball->GetComponent<eng::RigidBody>()->velocity().y > 1; }, 2);
  EXPECT_GT(ball->GetComponent<eng::RigidBody>()->velocity().y, 1) << "thrown back up";
  Seconds(0.2);
  EXPECT_GE(Plays("sounds/trampoline"), 1u);

  // A won level leaves it dead.
  NotificationCenter::getI().postNotification(Constants::LEVEL_COMPLETED_NOTIFY, nullptr);
  EXPECT_FALSE(batut->_canWork);
  EXPECT_EQ(pad->material.bounciness, 0);
}

// A trampoline on a slope throws along its own face, not straight up: a bomb or a critter
// dropped onto one tilted to the left comes off up and to the left, about as fast as it came.
TEST_F(MechanismsTest, ATiltedTrampolineThrowsAlongItsFace) {
  // The tilt is in degrees, and the flag chooses between a monster and a fired bomb, which reach
  // the pad by different code in the game but must bounce alike.
  struct Case {
    float degrees;
    bool monster;
  };
  for (Case c : {Case{30, false}, Case{-30, false}, Case{30, true}, Case{-30, true}}) {
    SCOPED_TRACE(::testing::Message() << c.degrees << (c.monster ? " degrees, a critter" : " degrees, a bomb"));
    eng::SceneObject* pad = eng::Instantiate("level/trampoline", eng::Vec3(0, -2, 0), nullptr, c.degrees);
    ASSERT_TRUE(pad);
    Seconds(1.1);  // awake
    ASSERT_TRUE(pad->GetComponent<BatutController>()->_canWork);
    eng::RigidBody* body = nullptr;
    eng::SceneObject* thrown = nullptr;
    if (c.monster) {
      MonstrController* m = Monster({0, 0});
      thrown = &m->gameObject();
      body = m->GetComponent<eng::RigidBody>();
      // The same downward speed the bomb is fired with, so one set of limits fits both.
      body->SetVelocity({0, -6});
    } else {
      CannonBallController* bomb = FiredBomb({0, 0}, {0, -6});
      thrown = &bomb->gameObject();
      body = bomb->GetBombRigidBody();
    }
    ASSERT_TRUE(body);
    // For a tilt of 30 degrees the face looks along (-0.5, 0.87). A fall of (0, -6) mirrored in it
    // leaves at about (-5.2, 3) with its speed of 6 kept, so times side the sideways part is 5.2.
    // The limits of 2, 1.5 and 4.5 leave room for losses, yet a throw straight up fails the
    // sideways one.
    const float side = c.degrees > 0 ? -1.0f : 1.0f;  // the way the face looks
    RunUntil([&] { return body->velocity().y > 2; }, 1.5);
    const eng::Vec2 v = body->velocity();
    EXPECT_GT(v.y, 2) << "thrown back up";
    EXPECT_GT(v.x * side, 1.5) << "and out along the slope: " << v.x << ", " << v.y;
    EXPECT_GT(std::hypot(v.x, v.y), 4.5) << "with most of its speed";
    // Both are destroyed, and a frame passes, before the next case puts its own pad and body in
    // the same place.
    eng::Destroy(thrown);
    eng::Destroy(pad);
    Frames(1);
  }
}

TEST_F(MechanismsTest, TrampolinesInAGroupSoundAtMostOnceATenthOfASecond) {
  eng::SceneObject* group = eng::SceneObject::Create("trampolines");
  std::vector<BatutController*> batuts;
  for (float x : {-2.0f, 0.0f, 2.0f}) {
    auto* batut = Make<BatutController>("level/trampoline", {x, -2});
    // The pads must be children of the group before the pool is added: the pool marks them when it
    // is created, as the check straight after it shows.
    batut->transform().SetParent(&group->transform());
    batuts.push_back(batut);
  }
  auto* pool = group->AddComponent<BatutPool>();
  for (BatutController* b : batuts) ASSERT_TRUE(b->isPartOfPool);
  Seconds(1.1);
  ASSERT_TRUE(batuts[0]->_canWork);
  for (BatutController* b : batuts) b->OnCollisionEnter(eng::Collision{});
  Frames(1);
  EXPECT_EQ(Plays("sounds/trampoline"), 1u) << "three hit together, one sound";
  // Nominal times since the first sound: this hit comes at about 0.07 s and is refused, the count
  // is read just before 0.1 s, and the last hit comes at about 0.15 s. A total of exactly 2 shows
  // that the refused hit is dropped and not played late.
  Seconds(0.05);
  batuts[1]->OnCollisionEnter(eng::Collision{});
  Seconds(0.03);
  EXPECT_EQ(Plays("sounds/trampoline"), 1u) << "too soon after the last";
  Seconds(0.05);
  EXPECT_TRUE(pool->canSound);
  batuts[2]->OnCollisionEnter(eng::Collision{});
  Frames(1);
  EXPECT_EQ(Plays("sounds/trampoline"), 2u);
}

// Samples the height once a frame on the way up, then brackets the three seconds at the top with a
// check at 2.9 s and another at 3.1 s.
TEST_F(MechanismsTest, AStakeShootsUpAStepAFrameStaysUpThreeSecondsAndSinksSlowly) {
  auto* stake = Make<NibboController>("level/nibbo", {0, -2});
  Frames(1);
  ASSERT_TRUE(stake->nibbo);
  EXPECT_FLOAT_EQ(stake->height(), stake->minY);
  stake->ButtonPressedMessage();
  EXPECT_EQ(Plays("sounds/stakesUp"), 1u);
  // The first entry is the height right after the message, so eight entries mean at most seven
  // frames of rising. The limit of 20 in the loop ends the test if the top is not reached.
  std::vector<float> rising{stake->height()};
  while (rising.size() < 20 && rising.back() < stake->maxY) {
    Frames(1);
    rising.push_back(stake->height());
  }
  ASSERT_FLOAT_EQ(rising.back(), stake->maxY);
  // The last step is left out because it may be shortened to stop at maxY; it has its own check
  // below.
  for (size_t i = 1; i + 1 < rising.size(); ++i)
    EXPECT_NEAR(rising[i] - rising[i - 1], NibboController::kRiseStep, 1e-4f) << "step " << i;
  EXPECT_LE(rising.back() - rising[rising.size() - 2], NibboController::kRiseStep + 1e-4f) << "the last step stops at the top";
  EXPECT_LE(rising.size(), 8u) << "a few frames up";

  Seconds(2.9);
  EXPECT_FLOAT_EQ(stake->height(), stake->maxY) << "still up";
  EXPECT_EQ(Plays("sounds/stakesDown"), 0u);
  Seconds(0.2);
  EXPECT_EQ(Plays("sounds/stakesDown"), 1u);
  float before = stake->height();
  EXPECT_LT(before, stake->maxY);
  Frames(1);
  EXPECT_NEAR(before - stake->height(), NibboController::kLowerStep, 1e-4f) << "sinking a small step a frame";
  // Together these waits set limits on the sinking: not finished after half a second, finished two
  // seconds after it began.
  Seconds(0.5);
  EXPECT_GT(stake->height(), stake->minY) << "sinking is slow";
  Seconds(1.5);
  EXPECT_FLOAT_EQ(stake->height(), stake->minY);
}

TEST_F(MechanismsTest, AStakeFiredAgainWhileUpStaysUpThreeSecondsFromThen) {
  auto* stake = Make<NibboController>("level/nibbo", {0, -2});
  Frames(1);
  stake->ButtonPressedMessage();
  Seconds(2);
  stake->ButtonPressedMessage();
  // Now 4.5 s after the first message but 2.5 s after the second, so a stake still obeying the
  // first would already be sinking. The next 0.7 s pass the second one's three seconds, and the
  // single sound shows that the first wait was dropped.
  Seconds(2.5);
  EXPECT_FLOAT_EQ(stake->height(), stake->maxY);
  Seconds(0.7);
  EXPECT_LT(stake->height(), stake->maxY);
  EXPECT_EQ(Plays("sounds/stakesDown"), 1u);
}

TEST_F(MechanismsTest, AStakeShowsBloodOnlyOnceItHasKilledAMonster) {
  Ground(-2);
  auto* stake = Make<NibboController>("level/nibbo", {0, -2});
  Frames(1);
  eng::SpriteRenderer* blood = stake->srNibbo.Get();
  ASSERT_TRUE(blood);
  EXPECT_FALSE(blood->enabled());
  // What is not a monster leaves no blood.
  Critter* stone = MakeCritter({3, 0});
  // Called directly with the collider, so the stone is certain to reach the kill code and be
  // turned away there.
  stake->Kill(stone->GetComponent<eng::Collider>());
  EXPECT_FALSE(blood->enabled());

  MonstrController* monster = Monster({0, -1.6f});
  // The monster rests over the lowered stake for a second unharmed, so the death below is owed to
  // the rise.
  Seconds(1);
  ASSERT_FALSE(monster->deathPosted());
  stake->ButtonPressedMessage();
  RunUntil([&] { return monster->deathPosted(); }, 1);
  EXPECT_TRUE(monster->deathPosted()) << "the stake came up through it";
  EXPECT_TRUE(blood->enabled());
}

TEST_F(MechanismsTest, ASawsFirstPassIsSilentAndItsWhineFollowsItsSpeed) {
  struct Case {
    eng::Vec2 velocity;
    float maxVolume, expected;
  };
  // The volume is the length of the velocity over maxSpeed, no louder than maxVolume: (3, 4) has
  // length 5, and 5 / 10 gives 0.5; 20 / 10 would be 2 and is held at 0.8; 0.5 / 10 gives 0.05.
  const Case cases[] = {
      {{3, 4}, 1, 0.5f},     // 5 of a top speed of 10
      {{0, -20}, 0.8f, 0.8f},  // past the top speed: the loudest it gets
      {{0.5f, 0}, 1, 0.05f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    // Each case counts its sounds from zero.
    eng::Mixer::Get().nullBackend()->ClearRecords();
    Critter* saw = MakeCritter({0, 0});
    Critter* other = MakeCritter({2, 0});
    eng::SceneObject* o = Trigger("sawPath", {0, 6}, {1, 1});  // clear of both: only the calls below enter it
    auto* source = o->AddComponent<eng::SoundSource>();
    source->clip = eng::SoundClip::Silent("sounds/sawPass");
    auto* trigger = o->AddComponent<SawSoundTrigger>();
    trigger->maxSpeed = 10;
    trigger->maxVolume = c.maxVolume;
    trigger->whoNeedToListen = eng::Handle<eng::Collider>(saw->GetComponent<eng::Collider>());
    trigger->sawSoundTriggerAS = eng::Handle<eng::SoundSource>(source);
    Frames(1);
    // Set after the frame, with no other frame before the checks, so the volume is worked out from
    // exactly these speeds.
    saw->GetComponent<eng::RigidBody>()->SetVelocity(c.velocity);
    other->GetComponent<eng::RigidBody>()->SetVelocity(c.velocity);
    // This first entry is used up in silence. The other body then enters at the same speed and
    // must be ignored because it is not whoNeedToListen, and the saw's second entry is the one
    // that sounds.
    trigger->OnTriggerEnter(*saw->GetComponent<eng::Collider>());
    EXPECT_EQ(Plays("sounds/sawPass"), 0u) << "the saw settling in makes no sound";
    trigger->OnTriggerEnter(*other->GetComponent<eng::Collider>());
    EXPECT_EQ(Plays("sounds/sawPass"), 0u) << "only the saw is heard";
    trigger->OnTriggerEnter(*saw->GetComponent<eng::Collider>());
    auto plays = eng::Mixer::Get().nullBackend()->RecordsOf(eng::AudioRecord::Kind::Play, "sounds/sawPass");
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_NEAR(source->volume, c.expected, 1e-3f);
    eng::Destroy(&saw->gameObject());
    eng::Destroy(&other->gameObject());
    eng::Destroy(o);
    Frames(1);
  }
}

}  // namespace
}  // namespace game::level_test
