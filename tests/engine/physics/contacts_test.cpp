// Contact calls: who hears of a contact, what each side sees, and changes made from inside them.
#include <box2d/box2d.h>

#include "physics_fixture.h"

namespace physics_test {
namespace {

// The ball overlaps the zone for many frames, and comparing the whole list shows that none of them
// repeats the enter call.
TEST_F(PhysicsTest, ABallFallingThroughATriggerEntersAndLeavesOnceEach) {
  SceneObject* zone = StaticBox("zone", {0, 0}, {2, 2});
  zone->GetComponent<BoxCollider>()->isTrigger = true;
  auto* zoneLog = zone->AddComponent<ContactLog>();
  SceneObject* ball = Ball("ball", {0, 3}, 0.25f);
  auto* ballLog = ball->AddComponent<ContactLog>();
  Seconds(2);
  EXPECT_EQ(zoneLog->calls, (std::vector<std::string>{"enter ball", "exit ball"}));
  EXPECT_EQ(ballLog->calls, (std::vector<std::string>{"enter zone", "exit zone"}));
  EXPECT_LT(Pos(ball).y, -2.0f);  // a trigger does not hold anything up
}

TEST_F(PhysicsTest, AHeadOnHitGivesEachSideTheOthersVelocityRelativeToItself) {
  Physics::SetGravity({0, 0});
  SceneObject* a = Ball("a", {-2, 0}, 0.5f);
  SceneObject* b = Ball("b", {2, 0}, 0.5f);
  Body(a)->SetVelocity({3, 0});
  Body(b)->SetVelocity({-2, 0});
  auto* la = a->AddComponent<ContactLog>();
  auto* lb = b->AddComponent<ContactLog>();
  // The gap between the surfaces is 3 and closes at 5 a second, so they meet after 0.6 seconds.
  // Without gravity the hit stays on the x axis.
  Seconds(2);
  ASSERT_EQ(la->collisions.size(), 1u);
  ASSERT_EQ(lb->collisions.size(), 1u);
  const Collision& ca = la->collisions[0];
  const Collision& cb = lb->collisions[0];
  // The other's velocity minus one's own, as it was before the hit: a sees -2 - 3 = -5 and b sees
  // 3 - (-2) = 5.
  EXPECT_NEAR(ca.relativeVelocity.x, -5.0f, 1e-3f);
  EXPECT_NEAR(ca.relativeVelocity.y, 0.0f, 1e-3f);
  EXPECT_NEAR(cb.relativeVelocity.x, 5.0f, 1e-3f);
  // Mind the names: collider, rigidbody and gameObject belong to the other side, while
  // otherCollider is the listener's own shape.
  EXPECT_EQ(ca.collider, b->GetComponent<Collider>());
  EXPECT_EQ(ca.otherCollider, a->GetComponent<Collider>());
  EXPECT_EQ(ca.rigidbody, Body(b));
  EXPECT_EQ(ca.gameObject, b);
  ASSERT_EQ(ca.contacts.size(), 1u);
  EXPECT_NEAR(ca.contacts[0].normal.x, -1.0f, 1e-4f);  // pushing a back, away from b
  EXPECT_NEAR(cb.contacts[0].normal.x, 1.0f, 1e-4f);
  EXPECT_NEAR(ca.contacts[0].point.x, cb.contacts[0].point.x, 1e-6f);
}

// The foot has no body of its own, so its shape hangs on the parent's. Both objects hear of the
// contact, but the ground is told of the foot, the object that holds the shape, and not of the
// body.
TEST_F(PhysicsTest, ABodysObjectHearsOfItsChildsContactsAndAStaticShapeHearsToo) {
  SceneObject* ground = StaticBox("ground", {0, 0}, {10, 1});
  auto* groundLog = ground->AddComponent<ContactLog>();
  SceneObject* body = Object("body", {0, 2});
  body->AddComponent<RigidBody>();
  auto* bodyLog = body->AddComponent<ContactLog>();
  SceneObject* foot = Object("foot", {0, -0.5f}, body);
  foot->AddComponent<BoxCollider>()->size = {0.5f, 0.5f};
  auto* footLog = foot->AddComponent<ContactLog>();
  Seconds(2);
  EXPECT_EQ(groundLog->calls, std::vector<std::string>{"collision foot"});
  EXPECT_EQ(footLog->calls, std::vector<std::string>{"collision ground"});
  EXPECT_EQ(bodyLog->calls, std::vector<std::string>{"collision ground"});
}

TEST_F(PhysicsTest, AConcaveShapeTouchedOnTwoPiecesIsOneContact) {
  // A floor with a step: the ball lies in the corner, against two of the floor's pieces.
  SceneObject* floor = Object("floor", {0, 0});
  // An L shape: the top lies at y = 1 up to x = 2, where a wall rises to y = 2. Box2D takes only
  // convex polygons, so the outline has to be cut into pieces.
  floor->AddComponent<PolygonCollider>()->points = {{-3, 0}, {3, 0}, {3, 2}, {2, 2}, {2, 1}, {-3, 1}};
  Physics::SetGravity({4, -9.81f});  // towards the corner
  SceneObject* ball = Ball("ball", {1.0f, 1.6f}, 0.3f);
  auto* log = ball->AddComponent<ContactLog>();
  Seconds(2);
  // Box2D sees two touching pieces; the game hears of one contact.
  int touching = 0;
  // Box2D's list also holds pairs whose bounding boxes merely overlap, so only those that really
  // touch are counted.
  for (b2Contact* k = physics_->box2d().GetContactList(); k; k = k->GetNext()) touching += k->IsTouching();
  EXPECT_EQ(touching, 2);
  EXPECT_EQ(log->Count("collision floor"), 1);
  // Radius 0.3 away from the wall at x = 2 and from the top at y = 1 gives (1.7, 1.3).
  EXPECT_NEAR(Pos(ball).x, 1.7f, 0.02f);
  EXPECT_NEAR(Pos(ball).y, 1.3f, 0.02f);
}

TEST_F(PhysicsTest, LayersThatIgnoreEachOtherNeitherCollideNorTrigger) {
  SceneObject* grate = StaticBox("grate", {0, 0}, {10, 1});
  grate->SetLayer(Layer("NoRaycast"));
  SceneObject* zone = StaticBox("zone", {0, -3}, {10, 1});
  zone->SetLayer(Layer("NoRaycast"));
  zone->GetComponent<BoxCollider>()->isTrigger = true;
  auto* zoneLog = zone->AddComponent<ContactLog>();
  SceneObject* monster = Ball("monster", {0, 2}, 0.3f);
  monster->SetLayer(Layer("Monster"));
  SceneObject* stone = Ball("stone", {3, 2}, 0.3f);
  Seconds(1.5);
  EXPECT_LT(Pos(monster).y, -4.0f);           // fell through the grate and the zone
  // The grate's top is at 0.5 and the radius is 0.3, so the stone rests at 0.8.
  EXPECT_NEAR(Pos(stone).y, 0.8f, 0.02f);     // the grate holds everything else
  EXPECT_TRUE(zoneLog->calls.empty());
  // Changing the layer at run time takes effect at the next step.
  stone->SetLayer(Layer("Monster"));
  // The stone already lies on the grate, so the new layer has to end a standing contact and not
  // only keep new ones from forming.
  Seconds(1);
  EXPECT_LT(Pos(stone).y, 0.0f);
}

// A ball resting inside a trigger zone; each way of taking it out sends one exit.
struct Removal {
  const char* what;
  std::function<void(SceneObject* ball)> act;
  // When false, the test says nothing about the moment of the exit, only that it has come three
  // frames later.
  bool exitAtOnce;  // before the frame ends
};

class TriggerExitTest : public PhysicsTest, public testing::WithParamInterface<Removal> {};

TEST_P(TriggerExitTest, TakingAShapeOutOfATriggerSendsOneExit) {
  // Without gravity the ball stays inside the zone until act takes it out.
  Physics::SetGravity({0, 0});
  SceneObject* zone = StaticBox("zone", {0, 0}, {4, 4});
  zone->GetComponent<BoxCollider>()->isTrigger = true;
  auto* zoneLog = zone->AddComponent<ContactLog>();
  SceneObject* ball = Ball("ball", {0, 0}, 0.25f);
  Frames(2);
  ASSERT_EQ(zoneLog->calls, std::vector<std::string>{"enter ball"});
  GetParam().act(ball);
  if (GetParam().exitAtOnce) {
    EXPECT_EQ(zoneLog->Count("exit ball"), 1);
  }
  Frames(3);
  // The whole list is compared after three more frames, so an exit sent at once must not be sent
  // again by a later step.
  EXPECT_EQ(zoneLog->calls, (std::vector<std::string>{"enter ball", "exit ball"}));
  // The world must also have dropped its own record of the pair, not just told the listeners.
  EXPECT_EQ(physics_->touchingPairCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, TriggerExitTest,
    testing::Values(Removal{"collider disabled", [](SceneObject* b) { b->GetComponent<Collider>()->SetEnabled(false); }, true},
                    Removal{"object deactivated", [](SceneObject* b) { b->SetActive(false); }, true},
                    Removal{"object destroyed", [](SceneObject* b) { Destroy(b); }, false},
                    Removal{"object destroyed at once", [](SceneObject* b) { DestroyImmediate(b); }, true},
                    Removal{"collider destroyed", [](SceneObject* b) { Destroy(b->GetComponent<Collider>()); }, false},
                    Removal{"moved away", [](SceneObject* b) { b->transform().SetPosition({10, 0, 0}); }, false}),
    [](const testing::TestParamInfo<Removal>& info) {
      // GoogleTest allows only letters, digits and underscores in these names, so "moved away"
      // becomes "moved_away".
      std::string n = info.param.what;
      for (char& c : n)
        if (c == ' ') c = '_';
      return n;
    });

// Box2D does not update a contact when neither body is awake, and a static one never counts as
// awake. A trigger moved onto a sleeper is therefore noticed only if the move itself makes the
// pair be looked at.
TEST_F(PhysicsTest, ATriggerMovedOntoASleepingBodyStillFindsIt) {
  for (bool kinematic : {false, true}) {
    SCOPED_TRACE(kinematic ? "kinematic trigger" : "static trigger");
    SceneObject* ground = StaticBox("ground", {0, 0}, {10, 1});
    SceneObject* ball = Ball("ball", {0, 0.75f}, 0.25f);
    Seconds(2);
    ASSERT_TRUE(Body(ball)->IsSleeping());
    SceneObject* stake = StaticBox("stake", {0, -5}, {0.5f, 1});
    stake->GetComponent<Collider>()->isTrigger = true;
    if (kinematic) stake->AddComponent<RigidBody>()->SetIsKinematic(true);
    auto* log = stake->AddComponent<ContactLog>();
    // Time for the ball to be asleep when the rise starts, even if adding the stake stirred it.
    Seconds(1);
    // From y -5, ten steps of 0.5 bring the stake's centre to 0 and its top to 0.5, level with the
    // bottom of the ball.
    for (int i = 0; i < 10; ++i) {
      stake->transform().Translate({0, 0.5f, 0});  // rising the way a designer's stake does
      Frames(1);
    }
    // The stake passes through the ground as well, but Box2D makes no contact between two bodies
    // when neither is dynamic.
    EXPECT_EQ(log->calls, std::vector<std::string>{"enter ball"});
    for (SceneObject* o : {ground, ball, stake}) Destroy(o);
    // Lets the destroyed objects go before the next round builds the same scene in the same place.
    Frames(1);
  }
}

TEST_F(PhysicsTest, RebuildingATriggersShapeDoesNotLeaveAndReenter) {
  Physics::SetGravity({0, 0});
  SceneObject* zone = StaticBox("zone", {0, 0}, {4, 4});
  auto* box = zone->GetComponent<BoxCollider>();
  box->isTrigger = true;
  auto* zoneLog = zone->AddComponent<ContactLog>();
  Ball("ball", {0, 0}, 0.25f);
  Frames(2);
  // The ball is still inside the larger box. Replacing the shape underneath must not reach the
  // game as an exit and a new enter.
  box->size = {5, 5};
  box->material = {0.1f, 0.9f};
  Frames(2);
  EXPECT_EQ(zoneLog->calls, std::vector<std::string>{"enter ball"});
  // Now the box spans x 2.9 to 3.1 while the ball reaches only 0.25, so this change is a real
  // exit.
  box->size = {0.2f, 0.2f};
  box->offset = {3, 0};
  Frames(2);
  EXPECT_EQ(zoneLog->calls, (std::vector<std::string>{"enter ball", "exit ball"}));
}

// Changes made from inside a contact call, each on the first contact of a ball with the ground.
struct InCallChange {
  const char* what;
  // self is the log being called and c the contact from its side, so c.collider is the other shape
  // and c.otherCollider its own.
  std::function<void(ContactLog& self, const Collision& c)> act;
};

class ChangeInsideContactTest : public PhysicsTest, public testing::WithParamInterface<InCallChange> {};

TEST_P(ChangeInsideContactTest, ChangesInsideAContactCallAreSafe) {
  SceneObject* ground = StaticBox("ground", {0, 0}, {10, 1});
  auto* groundLog = ground->AddComponent<ContactLog>();
  SceneObject* ball = Ball("ball", {0, 2}, 0.25f);
  auto* ballLog = ball->AddComponent<ContactLog>();
  // Whichever side hears first (the older ground) makes the change; the other side's call
  // must then cope with it.
  bool done = false;
  auto act = [&](ContactLog& self, const Collision& c) {
    if (done) return;
    // Set before the change is made, so that a contact call set off by the change cannot make it a
    // second time.
    done = true;
    GetParam().act(self, c);
  };
  groundLog->onCollision = act;
  ballLog->onCollision = act;
  Seconds(2);
  EXPECT_TRUE(done);
  // The world keeps consistent books whatever happened.
  size_t shapes = 0;
  // Counts the shapes that should be in the physics world by walking the scene. With the other
  // collider destroyed that is 1; with a body and shapes added it is 4: ground, ball, the spawned
  // circle and the extra trigger.
  for (auto& o : engine().world().objects())
    for (auto* c : o->GetComponents<Collider>())
      if (c->isActiveAndEnabled()) ++shapes;
  EXPECT_EQ(physics_->colliderCount(), shapes);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ChangeInsideContactTest,
    testing::Values(
        InCallChange{"destroy_the_other_collider", [](ContactLog&, const Collision& c) { Destroy(c.collider); }},
        InCallChange{"destroy_the_other_object_at_once",
                     [](ContactLog&, const Collision& c) { DestroyImmediate(c.gameObject); }},
        InCallChange{"destroy_own_object_at_once", [](ContactLog& self, const Collision&) { DestroyImmediate(&self.gameObject()); }},
        InCallChange{"disable_own_collider", [](ContactLog&, const Collision& c) { c.otherCollider->SetEnabled(false); }},
        InCallChange{"remove_the_balls_body",
                     [](ContactLog&, const Collision& c) {
                       // The ground has no body. When the ground is called, c.rigidbody is the
                       // ball's; when the ball is called it is null, and the ball's body is found
                       // through its own shape.
                       RigidBody* rb = c.rigidbody ? c.rigidbody : c.otherCollider->attachedRigidbody();
                       Destroy(rb);
                     }},
        InCallChange{"add_a_body_and_shapes",
                     [](ContactLog& self, const Collision&) {
                       SceneObject* o = SceneObject::Create("spawned");
                       o->transform().SetPosition({0, 3, 0});
                       o->AddComponent<RigidBody>();
                       o->AddComponent<CircleCollider>();
                       // The second addition goes to the very object whose contact call is still
                       // running.
                       self.gameObject().AddComponent<CircleCollider>()->isTrigger = true;
                     }},
        InCallChange{"make_own_shape_a_trigger", [](ContactLog&, const Collision& c) { c.otherCollider->isTrigger = true; }}),
    [](const testing::TestParamInfo<InCallChange>& info) { return std::string(info.param.what); });

TEST_F(PhysicsTest, BothSidesHearOfATriggerContactEvenWhenTheFirstDisablesItself) {
  SceneObject* zone = StaticBox("zone", {0, 0}, {2, 2});
  zone->GetComponent<BoxCollider>()->isTrigger = true;
  auto* zoneLog = zone->AddComponent<ContactLog>();
  // The zone is older: it hears first, and switches the bomb's shape off.
  zoneLog->onTriggerEnter = [](ContactLog&, Collider& other) { other.SetEnabled(false); };
  SceneObject* bomb = Ball("bomb", {0, 2}, 0.25f);
  auto* bombLog = bomb->AddComponent<ContactLog>();
  Seconds(1);
  // This exit comes from switching the shape off inside the enter call, not from the bomb falling
  // out of the zone.
  EXPECT_EQ(zoneLog->calls, (std::vector<std::string>{"enter bomb", "exit bomb"}));
  // The bomb's shape is already off when its turn comes, yet it still hears the enter, and hears
  // it before the exit. Each side can thus count on its calls coming in pairs.
  EXPECT_EQ(bombLog->calls, (std::vector<std::string>{"enter zone", "exit zone"}));
}

}  // namespace
}  // namespace physics_test
