// Bodies moving their objects, and shapes finding their bodies.
#include <algorithm>
#include <cmath>

#include "physics_fixture.h"

namespace physics_test {
namespace {

TEST_F(PhysicsTest, ABoxFallsAndComesToRestOnTheGround) {
  StaticBox("ground", {0, 0}, {10, 1});
  SceneObject* box = DynamicBox("box", {0.3f, 4}, {1, 1});
  Frames(1);
  EXPECT_LT(Pos(box).y, 4.0f);  // the transform follows the body from the first step
  Seconds(3);
  EXPECT_NEAR(Pos(box).y, 1.0f, 0.02f);  // the ground's top is at 0.5, the box's half height 0.5
  EXPECT_NEAR(Pos(box).x, 0.3f, 1e-3f);
  EXPECT_NEAR(box->transform().rotation(), 0.0f, 0.1f);
  EXPECT_TRUE(Body(box)->IsSleeping());
  EXPECT_EQ(Body(box)->position(), Pos(box));
}

TEST_F(PhysicsTest, MovingATransformTeleportsItsBodyAndWakesIt) {
  StaticBox("ground", {0, 0}, {10, 1});
  SceneObject* box = DynamicBox("box", {0, 1}, {1, 1});
  Seconds(2);
  ASSERT_TRUE(Body(box)->IsSleeping());
  box->transform().SetPosition({3, 5, 0.5f});
  box->transform().SetRotation(30);
  Frames(1);
  EXPECT_NEAR(Body(box)->position().x, 3.0f, 1e-4f);
  EXPECT_LT(Body(box)->position().y, 5.0f);  // awake again and falling
  EXPECT_NEAR(Body(box)->rotation(), 30.0f, 0.01f);
  EXPECT_EQ(box->transform().position().z, 0.5f);  // depth is the game's, never the physics'
}

// A body asleep on another falls when what held it goes, however it goes.
TEST_F(PhysicsTest, ABodyAsleepOnAnotherFallsWhenItsSupportGoes) {
  struct Case {
    const char* how;
    std::function<void(SceneObject*)> remove;
    bool removesObject = false;
  } cases[] = {
      {"collider switched off", [](SceneObject* o) { o->GetComponent<BoxCollider>()->SetEnabled(false); }},
      {"collider destroyed", [](SceneObject* o) { Destroy(o->GetComponent<BoxCollider>()); }},
      {"body destroyed", [](SceneObject* o) { Destroy(o->GetComponent<RigidBody>()); Destroy(o->GetComponent<BoxCollider>()); }},
      {"object switched off", [](SceneObject* o) { o->SetActive(false); }},
      {"object destroyed", [](SceneObject* o) { Destroy(o); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    SceneObject* ground = StaticBox("ground", {0, -5}, {20, 1});
    SceneObject* plank = DynamicBox("plank", {0, 0}, {3, 0.25f});
    SceneObject* postL = StaticBox("postL", {-1.25f, -1}, {0.5f, 1.75f});
    SceneObject* postR = StaticBox("postR", {1.25f, -1}, {0.5f, 1.75f});
    SceneObject* stone = DynamicBox("stone", {0, 0.625f}, {0.5f, 1});
    Seconds(3);
    ASSERT_TRUE(Body(stone)->IsSleeping());
    ASSERT_TRUE(Body(plank)->IsSleeping());
    float rest = Pos(stone).y;
    c.remove(plank);
    Seconds(1);
    EXPECT_LT(Pos(stone).y, rest - 2) << "the stone fell to the ground, not left in the air";
    for (SceneObject* o : {ground, postL, postR, stone}) Destroy(o);
    if (!c.removesObject) Destroy(plank);
    Frames(1);
  }
}

// A scene plays the same whatever was in the world before it: Box2D orders its contacts by the
// bodies and proxies it has ever held, so a level that starts with pieces pressed into each other
// (a plank sunk into a block) tipped one way when started fresh and another way after the same
// level was restarted.
TEST_F(PhysicsTest, ASceneInAWorldEmptiedByAnotherPlaysAsInANewWorld) {
  Physics::SetGravity({0, -7});
  std::vector<SceneObject*> objects;
  auto pile = [&] {
    objects = {StaticBox("ground", {0, -4}, {20, 1}), StaticBox("block", {-1.4f, -3}, {1, 1}),
               DynamicBox("plank", {0.2f, -3.3f}, {3, 0.24f}), Ball("critter", {0.4f, -2.9f}, 0.3f)};
    for (int i = 0; i < 6; ++i) objects.push_back(DynamicBox("brick", {1.2f + 0.05f * i, -3.2f + 0.45f * i}, {0.5f, 0.5f}));
  };
  auto clear = [&] {
    for (SceneObject* o : objects) Destroy(o);
    objects.clear();
    Frames(1);
  };
  auto poses = [&] {
    std::vector<float> out;
    for (SceneObject* o : objects) out.insert(out.end(), {Pos(o).x, Pos(o).y, o->transform().rotation()});
    return out;
  };
  pile();
  Seconds(2);
  std::vector<float> fresh = poses();
  clear();
  // Something else comes and goes: more bodies than the pile, made and destroyed in another order.
  for (int i = 0; i < 25; ++i) objects.push_back(i % 2 ? Ball("ball", {-5.0f + 0.4f * i, 2.0f + 0.1f * i}, 0.2f) : DynamicBox("box", {-5.0f + 0.4f * i, 1}, {0.3f, 0.3f}));
  objects.push_back(StaticBox("floor", {0, -1}, {20, 1}));
  std::reverse(objects.begin(), objects.end());
  Seconds(1);
  clear();
  pile();
  Seconds(2);
  EXPECT_EQ(poses(), fresh) << "the pile came to rest differently after another scene";
  EXPECT_EQ(Physics::gravity(), Vec2(0, -7)) << "a new world keeps the gravity set";
}

TEST_F(PhysicsTest, ABodyUnderAMovedParentFollowsItAndWritesWorldSpace) {
  SceneObject* holder = Object("holder", {0, 0});
  holder->transform().SetLocalRotation(90);
  SceneObject* box = DynamicBox("box", {0, 0}, {1, 1});
  box->transform().SetParent(&holder->transform());
  Body(box)->SetGravityScale(0);
  Frames(1);
  holder->transform().SetPosition({2, 0, 0});
  Frames(1);
  EXPECT_NEAR(Body(box)->position().x, 2.0f, 1e-4f);
  Body(box)->SetVelocity({0, 1});
  Frames(60);
  // One second at one unit a second, in world space although the parent is turned.
  EXPECT_NEAR(Pos(box).x, 2.0f, 1e-3f);
  EXPECT_NEAR(Pos(box).y, 1.0f, 1e-3f);
}

TEST_F(PhysicsTest, ChildShapesBelongToTheParentsBodyPlacedAndScaled) {
  StaticBox("ground", {0, 0}, {10, 1});
  SceneObject* cart = Object("cart", {0, 3});
  RigidBody* rb = cart->AddComponent<RigidBody>();
  SceneObject* left = Object("left", {-1, 0}, cart);
  SceneObject* right = Object("right", {1, 0}, cart);
  left->transform().SetLocalScale({0.5f, 0.5f, 1});
  auto* lc = left->AddComponent<BoxCollider>();
  auto* rc = right->AddComponent<BoxCollider>();
  lc->size = {1, 4};
  rc->size = {1, 1};
  Frames(1);
  EXPECT_EQ(lc->attachedRigidbody(), rb);
  EXPECT_EQ(rc->attachedRigidbody(), rb);
  Bounds2 b = lc->bounds();
  EXPECT_NEAR(b.size().x, 0.5f, 1e-4f);
  EXPECT_NEAR(b.size().y, 2.0f, 1e-4f);
  Seconds(4);
  // The long left piece reaches lower than the right one: the cart rests tilted on both.
  EXPECT_NEAR(rc->bounds().min.y, 0.5f, 0.03f);
  EXPECT_NEAR(lc->bounds().min.y, 0.5f, 0.03f);
  EXPECT_GT(std::fabs(cart->transform().rotation()), 1.0f);
  // The children's transforms ride along with the body.
  EXPECT_NEAR(Vec2::Distance(Pos(left), Pos(right)), 2.0f, 1e-3f);
}

TEST_F(PhysicsTest, AShapeAddedBeforeItsBodyJoinsItAndMaterialsBounce) {
  for (float bounciness : {0.0f, 0.8f}) {
    SCOPED_TRACE(bounciness);
    SceneObject* floor = StaticBox("floor", {0, 0}, {4, 1});
    floor->GetComponent<Collider>()->material.bounciness = bounciness;
    SceneObject* ball = Object("ball", {0, 3});
    auto* shape = ball->AddComponent<CircleCollider>();
    shape->radius = 0.25f;
    RigidBody* rb = ball->AddComponent<RigidBody>();
    EXPECT_EQ(shape->attachedRigidbody(), rb);
    float highest = 0;
    bool landed = false;
    for (int i = 0; i < 180; ++i) {
      Frames(1);
      if (rb->velocity().y > 0) landed = true;
      if (landed) highest = std::max(highest, Pos(ball).y);
    }
    if (bounciness > 0) {
      // Bounciness 0.8 keeps 0.64 of the drop height (2.25 above the floor's top).
      EXPECT_NEAR(highest - 0.75f, 0.64f * 2.25f, 0.15f);
    } else {
      EXPECT_LT(highest, 0.8f);
    }
    Destroy(floor);
    Destroy(ball);
    Frames(1);
  }
}

TEST_F(PhysicsTest, ReparentingMovesShapesBetweenBodies) {
  SceneObject* a = Object("a", {0, 0});
  RigidBody* ra = a->AddComponent<RigidBody>();
  ra->SetGravityScale(0);
  SceneObject* loose = StaticBox("loose", {5, 0}, {1, 1});
  auto* shape = loose->GetComponent<BoxCollider>();
  Frames(1);
  EXPECT_EQ(shape->attachedRigidbody(), nullptr);
  loose->transform().SetParent(&a->transform());
  ra->SetVelocity({0, 2});
  Frames(30);
  EXPECT_EQ(shape->attachedRigidbody(), ra);
  EXPECT_NEAR(Pos(loose).x, 5.0f, 1e-3f);
  EXPECT_NEAR(Pos(loose).y, 1.0f, 0.05f);
  // Removing the body leaves the shape as a static one where it is.
  Destroy(ra);
  Frames(2);
  EXPECT_EQ(shape->attachedRigidbody(), nullptr);
  EXPECT_EQ(Physics::OverlapPoint(Pos(loose)), std::vector<Collider*>{shape});
}

TEST_F(PhysicsTest, MassIsTheSetValueUnlessAutomatic) {
  SceneObject* o = DynamicBox("box", {0, 0}, {2, 1});
  RigidBody* rb = Body(o);
  o->GetComponent<BoxCollider>()->density = 3;
  Frames(1);
  EXPECT_FLOAT_EQ(rb->mass(), 1.0f);
  rb->SetMass(4);
  EXPECT_FLOAT_EQ(rb->mass(), 4.0f);
  rb->SetUseAutoMass(true);
  EXPECT_NEAR(rb->mass(), 6.0f, 1e-4f);  // area 2 x density 3
  // A trigger weighs nothing: it moves neither the mass nor its centre.
  SceneObject* sensor = Object("sensor", {5, 0}, o);
  auto* tc = sensor->AddComponent<CircleCollider>();
  tc->isTrigger = true;
  Frames(1);
  EXPECT_NEAR(rb->mass(), 6.0f, 1e-4f);
  EXPECT_NEAR(rb->worldCenterOfMass().x, Pos(o).x, 1e-4f);
  // An impulse changes the speed by impulse / mass.
  rb->SetUseAutoMass(false);
  rb->SetMass(2);
  rb->SetGravityScale(0);
  rb->SetVelocity({});
  rb->AddImpulse({4, 0});
  EXPECT_NEAR(rb->velocity().x, 2.0f, 1e-4f);
}

TEST_F(PhysicsTest, BodyTypesAndSettingsBeforeAndAfterTheBodyExists) {
  SceneObject* o = Object("o", {0, 0});
  o->SetActive(false);
  RigidBody* rb = o->AddComponent<RigidBody>();
  o->AddComponent<CircleCollider>();
  rb->SetVelocity({1, 0});  // no body yet: kept until it appears
  rb->SetGravityScale(0);
  o->SetActive(true);
  Frames(60);
  EXPECT_NEAR(Pos(o).x, 1.0f, 1e-3f);
  // Made kinematic, it stops where it is; a kinematic body still moves by the velocity it is given.
  rb->SetIsKinematic(true);
  EXPECT_TRUE(rb->isKinematic());
  EXPECT_EQ(rb->velocity(), Vec2());
  rb->SetGravityScale(1);
  Frames(30);
  EXPECT_NEAR(Pos(o).x, 1.0f, 1e-3f);
  EXPECT_NEAR(Pos(o).y, 0.0f, 1e-3f);
  rb->SetVelocity({0, 2});
  Frames(30);
  EXPECT_NEAR(Pos(o).y, 1.0f, 1e-3f);
  // Asleep and awake.
  rb->SetBodyType(BodyType::Dynamic);
  rb->Sleep();
  EXPECT_TRUE(rb->IsSleeping());
  Frames(10);
  EXPECT_NEAR(Pos(o).y, 1.0f, 1e-3f);  // a sleeping body does not fall
  rb->WakeUp();
  Frames(10);
  EXPECT_LT(Pos(o).y, 1.0f);
}

TEST_F(PhysicsTest, AKinematicMovePositionSweepsAndPushes) {
  SceneObject* ball = Ball("ball", {2, 0}, 0.5f);
  Body(ball)->SetGravityScale(0);
  SceneObject* pusher = DynamicBox("pusher", {0, 0}, {1, 1});
  Body(pusher)->SetIsKinematic(true);
  for (int i = 1; i <= 30; ++i) {
    Body(pusher)->MovePosition({0.1f * static_cast<float>(i), 0});
    Frames(1);
  }
  EXPECT_NEAR(Pos(pusher).x, 3.0f, 1e-3f);
  EXPECT_EQ(Body(pusher)->velocity(), Vec2());  // the move leaves no speed behind
  EXPECT_GT(Pos(ball).x, 3.9f);                 // pushed ahead, never passed through
}

// A system that makes a body from inside its own frame call, before the engine has physics.
class Spawner : public EngineSystem {
 public:
  Handle<SceneObject> made;
  void AfterInput() override {
    if (made) return;
    SceneObject* o = SceneObject::Create("made");
    o->AddComponent<RigidBody>();
    o->AddComponent<CircleCollider>();
    made = o;
  }
};

class LazyPhysicsTest : public testing_support::EngineTest {};

TEST_F(LazyPhysicsTest, ThePhysicsIsMadeOnFirstUseEvenInsideAnotherSystemsCall) {
  ASSERT_EQ(PhysicsWorld::Find(engine()), nullptr);
  Spawner& spawner = engine().AddSystem(std::make_unique<Spawner>());
  engine().AddSystem(std::make_unique<EngineSystem>());  // called after the spawner, in the same pass
  Frames(30);
  ASSERT_NE(PhysicsWorld::Find(engine()), nullptr);
  EXPECT_LT(spawner.made->transform().position().y, -0.5f);  // it fell
}

}  // namespace
}  // namespace physics_test
