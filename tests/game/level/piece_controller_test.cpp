// Fragments: their set-up, their fade and end, and how breakables push them away from a blow.
#include <cmath>

#include "game/core/game_manager.h"
#include "game/level/fragments.h"
#include "tests/game/level/level_breakables_fixture.h"

namespace game::level_test {
namespace {

// Makes fragments whose gravity is switched off, so the speeds read later come from pushes and not
// from falling. Each test calls InitPiece first, then either LivePiece for the fade or
// PushPiecesAway, started as a routine on the deaths object, for the flight. Both work over
// frames, so state is read after Frames or Seconds has stepped the scene.
class PieceTest : public BreakablesTest {
 protected:
  PieceController* Piece(eng::Vec2 at, const char* templ = "pieces/brick") {
    PieceController* p = Make<PieceController>(templ, at);
    if (p) p->GetComponent<eng::RigidBody>()->SetGravityScale(0);
    return p;
  }
};

TEST_F(PieceTest, SetUpDrawsItsFadeAndStacksAboveEarlierFragments) {
  PieceController* a = Piece({0, 0});
  PieceController* b = Piece({1, 0}, "pieces/glassShard2");
  a->InitPiece();
  b->InitPiece();
  for (PieceController* p : {a, b}) {
    EXPECT_GE(p->_delayForDisappear, 3.0f);
    EXPECT_LE(p->_delayForDisappear, 6.0f);
    EXPECT_GE(p->_deltaForDisappear, 0.01f);
    EXPECT_LE(p->_deltaForDisappear, 0.05f);
    EXPECT_EQ(p->spriteRenderer()->sortingLayer, "Pieces");
    EXPECT_TRUE(p->rb->bullet()) << "fast fragments do not pass through thin walls";
  }
  // InitPiece hands out sorting orders one apart, so of two fragments the later one draws on top.
  // The exact numbers hold while a is the first fragment set up since the count last started.
  EXPECT_EQ(a->spriteRenderer()->order, -29999);
  EXPECT_EQ(b->spriteRenderer()->order, -29998);

  GameManager::Instance().isLowDevice = true;
  PieceController* low = Piece({2, 0});
  low->InitPiece();
  EXPECT_FALSE(low->rb->bullet()) << "a low device keeps discrete collision";
  // The flag sits on the shared GameManager instance, so it is put back before the test ends.
  GameManager::Instance().isLowDevice = false;
}

TEST_F(PieceTest, ALaunchedFragmentWaitsThenFadesAndDestroysItself) {
  PieceController* p = Piece({0, 0});
  p->InitPiece();
  eng::Handle<PieceController> handle(p);
  // Set after InitPiece, whose random draw would otherwise replace both values.
  p->_delayForDisappear = 3.5f;
  p->_deltaForDisappear = 0.04f;  // 25 frames from full opacity
  p->LivePiece();
  Seconds(3.4);
  EXPECT_FLOAT_EQ(p->spriteRenderer()->color.a, 1.0f);
  // 3.4 + 0.2 = 3.6 s, just past the 3.5 s delay: the fade has begun but is far from its end.
  Seconds(0.2);
  ASSERT_TRUE(p->_isDisappearing);
  float alpha = p->spriteRenderer()->color.a;
  EXPECT_LT(alpha, 1.0f);
  Frames(1);
  EXPECT_NEAR(p->spriteRenderer()->color.a, alpha - 0.04f, 1e-5f) << "opacity goes by its step each frame";
  Frames(30);
  EXPECT_FALSE(handle) << "gone once its opacity reaches 0";
}

TEST_F(PieceTest, PushedFragmentsFlyHarderTheFartherTheyLieFromTheBlow) {
  PieceController* onTheBlow = Piece({0, 0});
  PieceController* near = Piece({0.5f, 0});
  PieceController* far = Piece({0, 1.5f});
  PieceList list{eng::Handle<PieceController>(onTheBlow), eng::Handle<PieceController>(near),
                 eng::Handle<PieceController>(far)};
  for (const auto& h : list) h->InitPiece();
  Frames(1);
  deaths->StartRoutine(PushPiecesAway(list, {0, 0}, 3.5f, false));
  Frames(4);
  // Offset 0 × 3.5 gives no impulse, so speed stays near zero while the spin is still applied.
  EXPECT_LT(onTheBlow->rb->velocity().Length(), 1e-4f) << "a fragment on the blow only spins";
  EXPECT_GT(std::fabs(onTheBlow->rb->angularVelocity()), 0.0f);
  // Impulse = offset × force, so speed = offset × force / mass.
  EXPECT_NEAR(near->rb->velocity().x, 0.5f * 3.5f / near->rb->mass(), 0.05f);
  EXPECT_NEAR(near->rb->velocity().y, 0.0f, 0.05f);
  EXPECT_NEAR(far->rb->velocity().y, 1.5f * 3.5f / far->rb->mass(), 0.05f);
}

TEST_F(PieceTest, RandomPushesGoUpAndToEitherSide) {
  PieceList list;
  for (int i = 0; i < 12; ++i) {
    PieceController* p = Piece({i * 0.5f, 0});
    p->InitPiece();
    list.emplace_back(p);
  }
  Frames(1);
  deaths->StartRoutine(PushPiecesAway(list, {0, 0}, 1.0f, true));
  Frames(14);
  bool left = false, right = false;
  for (const auto& h : list) {
    // The fragments start at rest, so velocity × mass gives back the impulse each one received.
    eng::Vec2 impulse = h->rb->velocity() * h->rb->mass();
    EXPECT_GE(impulse.y, 6.0f - 0.01f);
    EXPECT_LE(impulse.y, 7.0f + 0.01f);
    EXPECT_LE(std::fabs(impulse.x), 6.0f + 0.01f);
    left = left || impulse.x < 0;
    right = right || impulse.x > 0;
  }
  // Twelve random pushes make it very unlikely that all of them go to one side.
  EXPECT_TRUE(left && right);
}

}  // namespace
}  // namespace game::level_test
