// Monsters: their set-up, the four ways of dying (each posting exactly one death with the monster
// as sender), the blood and body pieces of a bloody death, scares, fire, and turning upright.
#include <cmath>
#include <functional>

#include "engine/time/tween.h"
#include "game/level/blood_controller.h"
#include "tests/game/level/level_breakables_fixture.h"

namespace game::level_test {
namespace {

// Puts monsters on the ground or on a ledge and follows them through set-up, death, fright, fire
// and turning upright. A test starts an event by a direct call or lets the monster's own timed
// checks find it, then steps the clock to just before and just after the moment something is due.
// Deaths are read from the list of senders that the fixture's observer keeps. Blood and pieces are
// made ahead and parked hidden, so handles to them are taken before the death that uses or
// destroys them.
class MonsterTest : public BreakablesTest {};

eng::Vec3 Pos(const eng::SceneObject& o) { return o.transform().position(); }

TEST_F(MonsterTest, SetUpParksItsBloodAndPiecesAndTakesTheNextMonsterOrder) {
  Ground();
  MonstrController* a = Monster({0, -1.6f});
  MonstrController* b = Monster({2, -1.6f}, "violet");
  Frames(1);
  ASSERT_TRUE(a->inited && b->inited);
  // A set-up takes the current order and moves the shared counter on by 100: -30000 for the first,
  // -29900 for the second, and -29800 left for the next. The counter therefore has to stand at
  // -30000 when a test begins.
  EXPECT_EQ(a->GetAnimationOfMovieClip()->spriteOrderForAnimation, -30000);
  EXPECT_EQ(b->GetAnimationOfMovieClip()->spriteOrderForAnimation, -29900);
  EXPECT_EQ(MonstrController::order, -29800);
  EXPECT_GE(a->randomDeltaTimeForCheckBomb, 0.5f);
  EXPECT_LE(a->randomDeltaTimeForCheckBomb, 0.9f);

  BloodController* blood = a->bloodController.Get();
  ASSERT_TRUE(blood);
  // Blood and pieces wait inactive and far from the level, at different heights, until the death
  // moves them to the monster.
  EXPECT_FALSE(blood->gameObject().activeSelf());
  EXPECT_EQ(Pos(blood->gameObject()), (eng::Vec3{50, 50, 0}));

  // Five templates: three or four pieces, each parked hidden with its launch chosen.
  ASSERT_GE(a->piecesControllers.size(), 3u);
  ASSERT_LE(a->piecesControllers.size(), 4u);
  for (size_t k = 0; k < a->piecesControllers.size(); ++k) {
    PieceController* piece = a->piecesControllers[k].Get();
    ASSERT_TRUE(piece);
    EXPECT_EQ(piece->name(), "greenPiece" + std::to_string(k + 1)) << "the templates are taken in order";
    EXPECT_FALSE(piece->gameObject().activeSelf());
    EXPECT_EQ(Pos(piece->gameObject()), (eng::Vec3{50, 60, 0}));
    EXPECT_TRUE(piece->pieceInited());
    // The launch is chosen at set-up: up to 6 to either side, and between 6 and 7 upward, so a
    // piece always starts by flying up.
    EXPECT_LE(std::fabs(piece->preBakedVectorOfForce.x), 6.0f);
    EXPECT_GE(piece->preBakedVectorOfForce.y, 6.0f);
    EXPECT_LE(piece->preBakedVectorOfForce.y, 7.0f);
    EXPECT_LE(std::fabs(piece->prebakedDeltaPosition.x), 0.1f);
    EXPECT_EQ(piece->prebakedDeltaPosition.z, 0.0f);
  }
  EXPECT_TRUE(a->IsInvoking("_CheckBomb") && a->IsInvoking("_PlayIdle") && a->IsInvoking("CheckMonsterRoutines"));
}

TEST_F(MonsterTest, APreparedMonsterWaitsUntilItIsBroughtToLife) {
  // As a monster box does: set up before the first frame, kept hidden, released later.
  Ground();
  MonstrController* m = Monster({0, -1.6f});
  // Set up by hand before its first frame and then hidden, so the ordinary start has not run when
  // the monster is switched on again.
  m->Init();
  m->gameObject().SetActive(false);
  Seconds(3);
  EXPECT_FALSE(m->IsInvoking("_CheckBomb"));
  m->gameObject().SetActive(true);
  // Activating the object is followed by this call, which is what gets the three repeating checks
  // going.
  m->MakeLive();
  Frames(1);
  EXPECT_TRUE(m->IsInvoking("_CheckBomb") && m->IsInvoking("_PlayIdle") && m->IsInvoking("CheckMonsterRoutines"));
  // One monster moves the order on by one step of 100, from -30000 to -29900; a second set-up in
  // its first frame would have left -29800.
  EXPECT_EQ(MonstrController::order, -29900) << "its first frame did not set it up again";
  Seconds(1);
  EXPECT_TRUE(deaths->senders.empty());
}

// The kill runs one frame after the monster is made. A case with an empty kill leaves the death to
// the monster's own height checks.
struct DeathCase {
  const char* name;
  eng::Vec2 at;  // where the monster stands (on a ledge, unless it falls)
  std::function<void(MonstrController*)> kill;
  bool falls = false;
};

// The cases mix repeated and different kills, since any path that forgets that the monster is
// already dying would post a second death and upset the level's count.
TEST_F(MonsterTest, EveryWayOfDyingPostsOneDeathWithTheMonsterAsSender) {
  const DeathCase cases[] = {
      {"blown up, then hit again", {0, -1.6f},
       [](MonstrController* m) {
         m->Explode(nullptr);
         m->Explode(nullptr);
         m->KillWithSharp();
         m->MonstrInMechanism();
       }},
      {"killed by a sharp object, then blown up", {0, -1.6f},
       [](MonstrController* m) {
         m->KillWithSharp();
         m->Explode(nullptr);
         m->KillWithSharp();
       }},
      {"burnt out by fire", {0, -1.6f},
       [](MonstrController* m) {
         // Five burns of 10 against 30 lives: the third is fatal, and the last two reach a monster
         // that is already dying.
         for (int i = 0; i < 5; ++i) m->DecreaseLive(10);
       }},
      {"caught in a mechanism", {0, -1.6f},
       [](MonstrController* m) {
         m->MonstrInMechanism();
         m->MonstrInMechanism();
       }},
      // Resting on a ledge below -10: the rest check blows it up.
      {"fallen below the level", {0, -12.0f}, [](MonstrController*) {}},
      // Below its removal height: gone at once, the blow-up of the rest check never comes.
      {"lost below the level", {0, -25.0f}, [](MonstrController*) {}},
      // Sinking through a spike as it falls out: lost before its bloody death comes.
      {"killed by a sharp object while falling out", {0, -19.95f}, [](MonstrController* m) { m->KillWithSharp(); }, true},
  };
  for (const DeathCase& c : cases) {
    SCOPED_TRACE(c.name);
    deaths->senders.clear();
    // The ledge is centred 0.9 below the monster, so -2.5 for one at -1.6. For the falling case it
    // is 30 below, far out of the way, at -49.95.
    eng::SceneObject* ledge = StaticBox("ledge", {c.at.x, c.at.y - (c.falls ? 30 : 0.9f)}, {3, 1});
    MonstrController* m = Monster(c.at);
    // The address is kept for comparison only. By the time it is compared the object has been
    // destroyed, so it must not be dereferenced.
    eng::SceneObject* object = &m->gameObject();
    eng::Handle<MonstrController> handle(m);
    Frames(1);
    c.kill(m);
    // Covers the longest case: the fall or delay, the death clip and the five seconds before a
    // dead monster is removed.
    Seconds(8);
    ASSERT_EQ(deaths->senders.size(), 1u);
    EXPECT_EQ(deaths->senders[0], static_cast<const void*>(object));
    EXPECT_FALSE(handle) << "the monster is gone";
    eng::Destroy(ledge);
    Frames(1);
  }
}

TEST_F(MonsterTest, ABloodyDeathSplashesBloodThrowsPiecesAndCriesOnce) {
  Ground();
  MonstrController* m = Monster({1, -1.6f});
  eng::Handle<MonstrController> handle(m);
  Frames(1);
  BloodController* blood = m->bloodController.Get();
  eng::Handle<BloodController> bloodHandle = m->bloodController;
  // A copy of the handles, so the pieces can still be followed after the monster has gone.
  std::vector<eng::Handle<PieceController>> pieces = m->piecesControllers;
  m->Explode(nullptr);
  EXPECT_TRUE(m->_isDying);
  EXPECT_FALSE(m->GetComponent<eng::RigidBody>()) << "the body goes at once";
  EXPECT_FALSE(m->GetComponent<eng::Collider>()->enabled());
  // The death is posted after the delay: not within two frames, but no later than a further 0.1 s.
  Frames(2);
  EXPECT_TRUE(deaths->senders.empty()) << "a short random delay first";

  Seconds(0.1);
  ASSERT_EQ(deaths->senders.size(), 1u);
  ASSERT_TRUE(blood->gameObject().activeSelf());
  EXPECT_EQ(Pos(blood->gameObject()), Pos(m->gameObject()));
  EXPECT_EQ(blood->GetMainChild()->transform().localPosition(), (eng::Vec3{0, -0.4f, 0}));
  EXPECT_TRUE(blood->GetAnimationOfMovieClip()->isPlaying());
  // The three clips are alternatives, so the sum over them must be one, whichever was picked.
  EXPECT_EQ(PlaysOfAny({"sounds/greenSquish", "sounds/greenPop", "sounds/greenGroan"}), 1u);

  // There are at most four pieces, so four frames are enough to have released them all, and the
  // first has had little time to fly away or slow down.
  Frames(4);  // one piece per frame
  for (const auto& h : pieces) {
    PieceController* piece = h.Get();
    ASSERT_TRUE(piece);
    EXPECT_TRUE(piece->gameObject().activeSelf());
    EXPECT_LT(eng::Vec2::Distance(Pos(piece->gameObject()).xy(), Pos(m->gameObject()).xy()), 1.0f);
    EXPECT_GT(piece->rb->velocity().y, 1.0f) << "thrown upward";
  }
  // The blood splash ends with its clip; the monster goes 5 seconds after "death" ends.
  Seconds(1.2);
  EXPECT_FALSE(bloodHandle);
  // About 5.1 s after the explosion the monster is still there, and 0.6 s later, at about 5.7 s,
  // it is not. That brackets the five seconds plus the short death clip.
  Seconds(3.7);
  EXPECT_TRUE(handle);
  Seconds(0.6);
  EXPECT_FALSE(handle);
  EXPECT_EQ(deaths->senders.size(), 1u);
}

TEST_F(MonsterTest, AMechanismTakesTheMonsterWithoutBloodPiecesOrSound) {
  Ground();
  MonstrController* m = Monster({1, -1.6f});
  Frames(1);
  eng::Handle<BloodController> blood = m->bloodController;
  std::vector<eng::Handle<PieceController>> pieces = m->piecesControllers;
  m->MonstrInMechanism();
  // Unlike the bloody death there is no delay, so no frame is run before the count.
  EXPECT_EQ(deaths->senders.size(), 1u) << "posted at once";
  Frames(1);
  EXPECT_FALSE(blood) << "its parked blood goes with it";
  for (const auto& p : pieces) EXPECT_FALSE(p);
  EXPECT_EQ(PlaysOfAny({"sounds/greenSquish", "sounds/greenPop", "sounds/greenGroan"}), 0u);
}

// Two monsters are killed in the same frame and differ only in delayBeforeSharpKill, so the usual
// delay is compared directly with a delay of zero.
TEST_F(MonsterTest, ASharpKillSinksTheMonsterAfterItsDelays) {
  Ground();
  MonstrController* slow = Monster({-1, -1.6f});
  MonstrController* instant = Monster({1, -1.6f});
  instant->delayBeforeSharpKill = 0;
  Frames(1);
  slow->KillWithSharp();
  instant->KillWithSharp();
  EXPECT_TRUE(instant->GetComponent<eng::Collider>()->isTrigger) << "a zero delay sinks it in the same frame";
  EXPECT_FALSE(slow->GetComponent<eng::Collider>()->isTrigger);
  // The extra frame allows for a timer that runs out between two frames and is acted on at the
  // next one.
  Seconds(0.07 + 1.0 / 60);
  EXPECT_TRUE(slow->GetComponent<eng::Collider>()->isTrigger);
  EXPECT_TRUE(slow->GetComponent<eng::RigidBody>()) << "it sinks onto the sharp object for a moment";
  // The second delay, again with a frame to spare, ends in the bloody death, which removes the
  // body.
  Seconds(0.05 + 1.0 / 60);
  EXPECT_FALSE(slow->GetComponent<eng::RigidBody>());
  EXPECT_EQ(deaths->senders.size(), 2u);
}

TEST_F(MonsterTest, FireScaresAtEachLossAndBlowsUpAtTheLast) {
  Ground();
  MonstrController* m = Monster({0, -1.6f});
  Frames(1);
  ASSERT_EQ(m->lives, 30);
  // Lives go 30, 20, 10 in this loop, with a scare at each loss; the burn after it brings them to
  // 0 and kills instead.
  for (int burn = 1; burn <= 2; ++burn) {
    m->DecreaseLive(10);
    EXPECT_TRUE(m->_isScare) << burn;
    EXPECT_EQ(Plays("sounds/greenScare"), static_cast<size_t>(burn));
    // The scare has to be over before the next burn, or the flag could not show that the burn
    // began a new one.
    Seconds(1.0);  // the scare plays out (30 frames)
    EXPECT_FALSE(m->_isScare);
    EXPECT_FALSE(m->_isDying);
  }
  m->DecreaseLive(10);
  EXPECT_TRUE(m->_isDying);
  Seconds(0.2);
  EXPECT_EQ(deaths->senders.size(), 1u);
}

TEST_F(MonsterTest, OnlyLitOrMovingDangerNearbyScaresIt) {
  struct Case {
    const char* name;
    bool sharp;
    bool lit;
    eng::Vec2 velocity;
    bool scares;
  };
  const Case cases[] = {
      {"a bomb lying still, unlit", false, false, {0, 0}, false},
      {"a lit bomb", false, true, {0, 0}, true},
      {"a rolling bomb", false, false, {0.5f, 0}, true},
      {"a sharp object at rest", true, false, {0, 0}, false},
      {"a moving sharp object", true, false, {0.5f, 0}, true},
  };
  Ground();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MonstrController* m = Monster({0, -1.6f});
    eng::SceneObject* danger;
    if (c.sharp) {
      // The tag is what makes an ordinary critter count as a sharp object here.
      danger = &MakeCritter({1.2f, -0.4f}, "Sharp")->gameObject();
    } else {
      danger = eng::Instantiate("level/bomb", eng::Vec3(1.2f, -0.4f, 0));
      ASSERT_TRUE(danger);
      Frames(1);
      // Without gravity the bomb stays where it was put and moves only as the case says; a fall
      // would make the still, unlit bomb a moving one.
      danger->GetComponent<eng::RigidBody>()->SetGravityScale(0);
      if (c.lit) danger->GetComponent<CannonBallController>()->Ignite();
    }
    danger->GetComponent<eng::RigidBody>()->SetVelocity(c.velocity);
    // The sounds of earlier cases are still in the count, so each case compares with its own
    // starting value.
    size_t before = Plays("sounds/greenScare");
    // The interval of the check is chosen between 0.5 and 0.9 s. At 0.5 a second the danger moves
    // only half a unit in this time and stays near.
    Seconds(1.0);  // the danger check has run at least once
    EXPECT_EQ(Plays("sounds/greenScare") > before, c.scares);
    eng::Destroy(danger);
    eng::Destroy(&m->gameObject());
    Frames(1);
  }
}

// A monster lying on its side on the ground, with no idle animations to wait for.
class MonsterOnItsSide : public MonsterTest {
 protected:
  // The body is turned and the idle animations removed before the first frame runs, so nothing has
  // to finish before the monster can begin to turn upright.
  void SetUp() override {
    MonsterTest::SetUp();
    Ground();
    m = Monster({0, -1.6f});
    m->_idleAnimations.clear();
    m->transform().SetRotation(90);
    Frames(1);
    picture = m->GetMainChild();
    ASSERT_TRUE(picture);
  }
  MonstrController* m = nullptr;
  eng::SceneObject* picture = nullptr;
};

TEST_F(MonsterOnItsSide, TurnsItsPictureUprightOnceAtRest) {
  RunUntil([&] { return m->isRotating; }, 5);
  ASSERT_TRUE(m->isRotating);
  EXPECT_TRUE(eng::TweenService().IsRunning(picture, MonstrController::kRotationTween));
  // The turn lasts 1.5 s; two frames are added for its start and its last step.
  Seconds(1.5 + 2.0 / 60);
  EXPECT_FALSE(m->isRotating);
  // The picture is a child of the body, so its angle adds to the body's: 90 + 270 = 360, which is
  // upright. fmod folds that back to 0 for the check below.
  EXPECT_NEAR(picture->transform().localRotation(), 270.0f, 0.5f);
  EXPECT_NEAR(std::fmod(m->transform().rotation() + 360.0f, 360.0f), 90.0f, 0.5f) << "the body stays on its side";
  EXPECT_NEAR(std::fmod(picture->transform().rotation(), 360.0f), 0.0f, 0.5f) << "the picture stands upright";
  // Upright now: later checks start nothing.
  Seconds(3);
  EXPECT_FALSE(m->isRotating);
}

TEST_F(MonsterOnItsSide, APushStopsTheTurn) {
  RunUntil([&] { return m->isRotating; }, 5);
  ASSERT_TRUE(m->isRotating);
  // A third of the way into the 1.5 s turn, so the picture is well away from both ends.
  Seconds(0.5);
  m->GetComponent<eng::RigidBody>()->AddImpulse({3, 0});
  Frames(2);
  EXPECT_FALSE(m->isRotating);
  EXPECT_FALSE(eng::TweenService().IsRunning(picture, MonstrController::kRotationTween));
  float stoppedAt = picture->transform().localRotation();
  // The picture stays at the angle it had reached: it neither returns to 0 nor jumps on to 270.
  EXPECT_GT(stoppedAt, 1.0f);
  EXPECT_LT(stoppedAt, 269.0f);
}

}  // namespace
}  // namespace game::level_test
