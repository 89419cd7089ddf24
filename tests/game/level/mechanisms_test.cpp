// Buttons, presses, motors and grinders, and the containers that break open: monster boxes,
// barrels and blobs. Played on the breakables' level with the game's own templates.
#include "engine/audio/sound_source.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/circle_collider.h"
#include "engine/physics/joint.h"
#include "engine/physics/rigid_body.h"
#include "game/level/barrel_controller.h"
#include "game/level/blob_controller.h"
#include "game/level/button_level_controller.h"
#include "game/level/fire_controller.h"
#include "game/level/mechanism_controller.h"
#include "game/level/monster_box_controller.h"
#include "game/level/motor_joint_controller.h"
#include "game/level/press_controller.h"
#include "tests/game/level/level_breakables_fixture.h"

namespace game::level_test {
namespace {

class MechanismsTest : public BreakablesTest {
 protected:
  void SetUp() override {
    BreakablesTest::SetUp();
    for (const char* clip : {"dustPuff", "motor", "grinder", "grinderBulk", "batut", "blob", "explosion", "fire"})
      ASSERT_TRUE(AnimationsStorage::InitAnimationFromString(StandInClipText(clip), clip)) << clip;
  }
  PressController* Press(eng::Vec2 at) {
    auto* press = Make<PressController>("level/press", at);
    press->cycled = false;
    return press;
  }
  size_t PressSounds(const char* which) { return Plays(std::string("sounds/") + which); }
};

TEST_F(MechanismsTest, ABombOnAButtonFiresAPressThatKillsTheMonsterWithOneSetOfSoundsAStrike) {
  Ground(-2);
  // The head's foot comes down onto the ground: 1.6 − 1.3 − 0.3 − 2.0 = −2.
  PressController* press = Press({3, 1.6f});
  MonstrController* monster = Monster({3, -1.6f});
  auto* button = Make<ButtonLevelController>("level/button", {-4, -1.83f});
  button->objectForButtonMessage = {eng::Handle<eng::SceneObject>(&press->gameObject())};
  Seconds(1.6);  // the monster settles; nothing falls yet
  ASSERT_FALSE(monster->deathPosted());
  EXPECT_EQ(PressSounds("pressDown"), 0u) << "a press that is not cycled waits for its button";

  FiredBomb({-4, 0}, {0, -2});
  double pressedAt = RunUntil([&] { return button->_isPressed; }, 2);
  ASSERT_TRUE(button->_isPressed);
  RunUntil([&] { return monster->deathPosted(); }, 1);
  EXPECT_TRUE(monster->deathPosted()) << "the head came down on it";
  EXPECT_LT(engine().time().time - pressedAt, 0.6);
  Seconds(3);
  EXPECT_EQ(PressSounds("pressDown"), 1u);
  EXPECT_EQ(PressSounds("pressPunch"), 1u);
  EXPECT_EQ(PressSounds("pressUp"), 1u);
  EXPECT_EQ(level->forPressChangingPC, 1);
  // Back up, fired again: one more strike, one more of each sound, and still no cycle.
  press->ButtonPressedMessage();
  Seconds(4);
  EXPECT_EQ(PressSounds("pressDown"), 2u);
  EXPECT_EQ(PressSounds("pressPunch"), 2u);
  EXPECT_EQ(PressSounds("pressUp"), 2u);
  EXPECT_EQ(level->forPressChangingPC, 2);
}

TEST_F(MechanismsTest, ASecondButtonPressMidDropAddsNoSecondDrop) {
  PressController* press = Press({0, 2});
  Frames(1);
  eng::SceneObject* head = press->pressObject.Get();
  ASSERT_TRUE(head);
  const float up = head->transform().localPosition().y;
  press->ButtonPressedMessage();
  Seconds(0.2);
  press->ButtonPressedMessage();
  Seconds(0.2);
  press->ButtonPressedMessage();
  Seconds(0.4);
  EXPECT_NEAR(head->transform().localPosition().y, up - press->distance, 1e-3) << "one drop, all the way down";
  Seconds(3);
  EXPECT_EQ(level->forPressChangingPC, 1);
  EXPECT_EQ(PressSounds("pressDown"), 1u);
  EXPECT_EQ(PressSounds("pressPunch"), 1u);
  EXPECT_NEAR(head->transform().localPosition().y, up, 1e-3);
}

TEST_F(MechanismsTest, AButtonHeldOnlyByAHiddenObjectRisesAtItsNextCheck) {
  Ground(-2);
  auto* button = Make<ButtonLevelController>("level/button", {0, -1.83f});
  Critter* stone = MakeCritter({0, -1.3f});
  stone->GetComponent<eng::RigidBody>()->SetGravityScale(1);
  RunUntil([&] { return button->_isPressed; }, 2);
  ASSERT_TRUE(button->_isPressed);
  Seconds(1.5);
  EXPECT_TRUE(button->_isPressed) << "the stone still lies on it";
  // Hiding leaves no exit behind; the check must not keep the button down for good.
  stone->gameObject().SetActive(false);
  Seconds(0.4);
  EXPECT_FALSE(button->_isPressed);
}

TEST_F(MechanismsTest, AReversedMotorEasesToItsSpeedAndASwitchMidChangeEasesFromWhereItIs) {
  Make<StaticMovieClip>("level/pivotBolt", {0, 0});
  Critter* wheel = MakeCritter({0, 0});
  auto* motor = Make<MotorJointController>("level/motor", {0, 0});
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
  for (int i = 0; i < 60; ++i) {
    Frames(1);
    EXPECT_LE(motor->motorSpeed(), previous + 1e-4f) << "no jumping on and off, frame " << i;
    previous = motor->motorSpeed();
  }
  EXPECT_FLOAT_EQ(motor->motorSpeed(), -120);
  EXPECT_FALSE(motor->_isChangingSpeed);
  EXPECT_LT(wheel->GetComponent<eng::RigidBody>()->angularVelocity(), -60) << "the wheel turns with it";

  // Off and quickly on again: the change reverses from the current speed.
  motor->ButtonPressedMessage();
  Frames(4);
  const float midway = motor->motorSpeed();
  EXPECT_GT(midway, -120);
  EXPECT_LT(midway, 0);
  motor->ButtonPressedMessage();
  Frames(1);
  EXPECT_LT(motor->motorSpeed(), midway);
  EXPECT_GT(motor->motorSpeed(), -120);
}

TEST_F(MechanismsTest, AMotorThatBuiltNoJointIgnoresButtons) {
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
  MonstrController* monster = Monster({6, 0});
  auto* second = monster->gameObject().AddComponent<eng::CircleCollider>();
  second->radius = 0.2f;
  Frames(2);
  auto* mouth = grinder->transform().Find("mouth")->gameObject().GetComponent<MechanismTrigger>();
  ASSERT_TRUE(mouth);
  std::vector<eng::Collider*> colliders = monster->GetComponents<eng::Collider>();
  ASSERT_EQ(colliders.size(), 2u);
  for (eng::Collider* c : colliders) mouth->OnTriggerEnter(*c);
  Seconds(0.2);
  EXPECT_EQ(grinder->eaten, 1);
  EXPECT_EQ(deaths->senders.size(), 1u);
  EXPECT_EQ(Plays("sounds/grinderCrunch"), 1u);
}

TEST_F(MechanismsTest, ABoxReleasesFourLiveMonstersThatCountAsFour) {
  Ground(-2);
  auto* box = Make<MonsterBoxController>("level/monsterBox", {0, -1.5f});
  eng::Handle<MonsterBoxController> boxHandle(box);
  Frames(1);
  // A box broken in its first frame still launches every board prepared.
  ASSERT_EQ(box->_monstersControllers.size(), 4u);
  for (auto& m : box->_monstersControllers) EXPECT_FALSE(m->gameObject().activeSelf());
  EXPECT_EQ(eng::FindObjectsWithTag("Monster").size(), 0u) << "the ones inside count through the box";
  box->Explode(nullptr);
  box->Explode(nullptr);
  Frames(5);
  std::vector<MonstrController*> out;
  for (auto& m : box->_monstersControllers) {
    ASSERT_TRUE(m);
    EXPECT_TRUE(m->gameObject().activeInHierarchy());
    EXPECT_EQ(m->lives, 35);
    EXPECT_EQ(m->transform().parent(), nullptr);
    out.push_back(m.Get());
  }
  EXPECT_EQ(PiecesNamed("boxBoard").size(), 4u);
  EXPECT_EQ(Plays("sounds/boxCrack"), 1u);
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
  EXPECT_TRUE(barrel->stavesWanted == 6 || barrel->stavesWanted == 7) << barrel->stavesWanted;
  eng::Handle<BarrelController> handle(barrel);
  eng::Handle<FireController> fire = barrel->__fireController;
  ASSERT_TRUE(fire);
  barrel->Explode(nullptr);
  Frames(10);
  EXPECT_EQ(PiecesNamed("barrelStave").size(), static_cast<size_t>(barrel->stavesWanted));
  EXPECT_TRUE(fire->gameObject().activeInHierarchy());
  EXPECT_NEAR(fire->transform().position().x, 0, 0.5f) << "the fire burns where the barrel stood";
  Seconds(5.5);
  EXPECT_FALSE(handle) << "the barrel is removed after 5 s";
  ASSERT_TRUE(fire) << "its fire goes on";
  EXPECT_TRUE(fire->gameObject().activeInHierarchy());
}

TEST_F(MechanismsTest, ABarrelBlownUpInItsFirstFrameStillScattersEveryStave) {
  Ground(-2);
  auto* barrel = Make<BarrelController>("level/barrel", {0, -1.45f});
  barrel->Init();
  barrel->Explode(nullptr);
  Frames(10);
  EXPECT_GE(barrel->stavesWanted, 6);
  EXPECT_EQ(PiecesNamed("barrelStave").size(), static_cast<size_t>(barrel->stavesWanted));
}

TEST_F(MechanismsTest, ABlobsShoveIsBlockedByAWallAndExplosionsDoNotBurstIt) {
  auto* blob = Make<BlobController>("level/blob", {0, 0});
  Critter* open = MakeCritter({2, 0});
  Critter* shielded = MakeCritter({-2, 0});
  StaticBox("wall", {-1, 0}, {0.2f, 4});
  Frames(2);
  blob->Explode(eng::SceneObject::Create("blast"));
  Frames(2);
  EXPECT_FALSE(blob->_blobed) << "explosions do not burst blobs";
  blob->NoLives();
  Seconds(0.4);
  EXPECT_TRUE(blob->_blobed);
  EXPECT_GT(open->GetComponent<eng::RigidBody>()->velocity().x, 0.5f) << "shoved away";
  EXPECT_NEAR(shielded->GetComponent<eng::RigidBody>()->velocity().x, 0, 1e-3) << "the wall shields it";
  eng::Handle<BlobController> handle(blob);
  Seconds(6);
  EXPECT_FALSE(handle);
}

}  // namespace
}  // namespace game::level_test
