// Hinges with motors, welds, and joints going away with their bodies.
#include <cmath>

#include "physics_fixture.h"

namespace physics_test {
namespace {

TEST_F(PhysicsTest, AHingeMotorTurnsTheConnectedWheelAtItsSpeed) {
  SceneObject* axle = Object("axle", {0, 2});
  axle->AddComponent<RigidBody>()->SetIsKinematic(true);
  SceneObject* wheel = Ball("wheel", {0, 2}, 0.5f);
  auto* hinge = axle->AddComponent<HingeJoint>();
  hinge->connectedBody = Body(wheel);
  hinge->SetMotor({90, 1000});
  Seconds(2);
  ASSERT_TRUE(hinge->isBuilt());
  EXPECT_NEAR(hinge->jointSpeed(), 90.0f, 0.5f);
  EXPECT_NEAR(Body(wheel)->angularVelocity(), 90.0f, 0.5f);
  // Turned about 180 degrees in two seconds (less the first step's spin-up), and held on the axle.
  EXPECT_NEAR(wheel->transform().rotation(), 180.0f, 3.0f);
  EXPECT_NEAR(hinge->jointAngle(), wheel->transform().rotation(), 0.5f);
  EXPECT_NEAR(Pos(wheel).y, 2.0f, 0.01f);
  // Stopping the motor in a running joint takes effect at the next step.
  hinge->useMotor = false;
  Body(wheel)->SetAngularDrag(50);
  Seconds(1);
  EXPECT_LT(std::fabs(Body(wheel)->angularVelocity()), 1.0f);
}

TEST_F(PhysicsTest, AHingeWithoutConnectedBodyPinsToTheWorldAtItsAnchor) {
  SceneObject* plank = DynamicBox("plank", {1, 0}, {2, 0.2f});
  auto* hinge = plank->AddComponent<HingeJoint>();
  hinge->anchor = {-1, 0};  // the plank's left end, in its own space
  Body(plank)->SetAngularDrag(2);
  Seconds(6);
  ASSERT_TRUE(hinge->isBuilt());
  EXPECT_EQ(hinge->connectedAnchor, Vec2(0, 0));  // worked out in world space
  // It swung about the nail at the origin and hangs from it.
  EXPECT_NEAR(Vec2::Distance(Pos(plank), {0, 0}), 1.0f, 0.01f);
  EXPECT_NEAR(Pos(plank).y, -1.0f, 0.05f);
}

TEST_F(PhysicsTest, HingeLimitsStopTheConnectedBodysTurn) {
  SceneObject* nail = Object("nail", {0, 0});
  nail->AddComponent<RigidBody>()->SetBodyType(BodyType::Static);
  SceneObject* plank = DynamicBox("plank", {1, 0}, {2, 0.2f});
  Body(plank)->SetAngularDrag(3);
  auto* hinge = nail->AddComponent<HingeJoint>();
  hinge->connectedBody = Body(plank);
  hinge->useLimits = true;
  hinge->limits = {-20, 20};
  Seconds(3);
  // Swinging down (clockwise) it stops at the lower limit.
  EXPECT_NEAR(plank->transform().rotation(), -20.0f, 0.5f);
  EXPECT_NEAR(hinge->jointAngle(), -20.0f, 0.5f);
  hinge->useLimits = false;
  Body(plank)->SetDrag(3);
  Seconds(4);
  EXPECT_NEAR(plank->transform().rotation(), -90.0f, 2.0f);
}

TEST_F(PhysicsTest, AFixedJointHoldsTwoBodiesAsOne) {
  StaticBox("ground", {0, -1}, {10, 1});
  SceneObject* a = DynamicBox("a", {0, 1}, {1, 1});
  SceneObject* b = DynamicBox("b", {0.5f, 2}, {1, 1});
  auto* weld = a->AddComponent<FixedJoint>();
  weld->connectedBody = Body(b);
  weld->autoConfigureConnectedAnchor = false;
  weld->anchor = {0.25f, 0.5f};
  weld->connectedAnchor = {-0.25f, -0.5f};
  Seconds(3);
  // b sits half over a's edge, where alone it would tip off; welded, it stays put.
  EXPECT_NEAR(Pos(b).x - Pos(a).x, 0.5f, 0.02f);
  EXPECT_NEAR(Pos(b).y - Pos(a).y, 1.0f, 0.02f);
  EXPECT_NEAR(b->transform().rotation(), a->transform().rotation(), 0.5f);
  EXPECT_NEAR(Pos(a).y, 0.0f, 0.02f);
}

TEST_F(PhysicsTest, AJointGoesAwayWithEitherOfItsBodies) {
  for (bool destroyConnected : {true, false}) {
    SCOPED_TRACE(destroyConnected ? "connected body destroyed" : "own body destroyed");
    SceneObject* nail = Object("nail", {0, 0});
    nail->AddComponent<RigidBody>()->SetBodyType(BodyType::Static);
    SceneObject* sign = DynamicBox("sign", {0, -1}, {1, 1});
    auto* hinge = sign->AddComponent<HingeJoint>();
    hinge->connectedBody = Body(nail);
    Handle<HingeJoint> h(hinge);
    Seconds(1);
    ASSERT_TRUE(hinge->isBuilt());
    EXPECT_NEAR(Pos(sign).y, -1.0f, 0.01f);
    size_t joints = physics_->jointCount();
    if (destroyConnected) Destroy(nail);
    else Destroy(Body(sign));
    Frames(1);
    EXPECT_FALSE(h);
    EXPECT_EQ(physics_->jointCount(), joints - 1);
    Seconds(1);
    if (destroyConnected) {
      EXPECT_LT(Pos(sign).y, -3.0f);  // nothing holds it up any more
    }
    Destroy(sign);
    Frames(1);
  }
}

TEST_F(PhysicsTest, AJointDestroyedInAFrameStopsHoldingAtItsNextStep) {
  SceneObject* sign = DynamicBox("sign", {0, -1}, {1, 1});
  auto* hinge = sign->AddComponent<HingeJoint>();
  hinge->anchor = {0, 1};
  Frames(10);
  ASSERT_TRUE(hinge->isBuilt());
  Destroy(hinge);
  Frames(30);
  EXPECT_LT(Pos(sign).y, -1.5f);
}

TEST_F(PhysicsTest, AJointPulledPastItsBreakForceBreaks) {
  SceneObject* weight = DynamicBox("weight", {0, -1}, {1, 1});
  Body(weight)->SetMass(10);
  auto* hinge = weight->AddComponent<HingeJoint>();
  hinge->anchor = {0, 1};
  hinge->breakForce = 200;  // holds the weight's 98 N, not a hard tug
  Handle<HingeJoint> h(hinge);
  Seconds(1);
  ASSERT_TRUE(h);
  Body(weight)->AddImpulse({0, -200});
  Frames(2);
  EXPECT_FALSE(h);
}

}  // namespace
}  // namespace physics_test
