/*
 * Starts an engine for each test, loads a project given as JSON text straight into it, and keeps
 * the physics world in physics_. The static builders create scene objects and attach bodies and
 * shapes, so a test describes its scene in a few calls, then steps it or syncs transforms before
 * looking at the result. A ContactLog added to such an object records the contact callbacks it
 * receives and can run a test's own hook from inside them.
 */
#pragma once
// An engine with physics and a small project (layers Default, Monster, Static, NoRaycast; monsters
// pass through NoRaycast shapes), and builders for the objects the physics tests need.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/physics/box_collider.h"
#include "engine/physics/circle_collider.h"
#include "engine/physics/joint.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/polygon_collider.h"
#include "engine/physics/rigid_body.h"
#include "support/engine_fixture.h"

namespace physics_test {

using namespace eng;

// Writes down every contact call it gets, as "<kind> <other object>".
class ContactLog : public Component {
 public:
  std::vector<std::string> calls;
  std::vector<Collision> collisions;
  // Optional hooks. They run after the call has been logged, so a hook already finds its own
  // contact in calls.
  std::function<void(ContactLog&, const Collision&)> onCollision;
  std::function<void(ContactLog&, Collider&)> onTriggerEnter;
  void OnCollisionEnter(const Collision& c) override {
    calls.push_back("collision " + c.gameObject->name());
    collisions.push_back(c);
    // Calling an empty std::function throws, so an unset hook has to be skipped.
    if (onCollision) onCollision(*this, c);
  }
  void OnTriggerEnter(Collider& other) override {
    calls.push_back("enter " + other.gameObject().name());
    if (onTriggerEnter) onTriggerEnter(*this, other);
  }
  void OnTriggerExit(Collider& other) override { calls.push_back("exit " + other.gameObject().name()); }
  int Count(const std::string& call) const { return static_cast<int>(std::count(calls.begin(), calls.end(), call)); }
};

class PhysicsTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // A layer's number is its place in this list: Monster is 1 and NoRaycast is 3. Tests build
    // masks from those numbers, so reordering the names breaks them.
    std::string err = engine().project().Load(nlohmann::json::parse(R"({
      "layers": ["Default", "Monster", "Static", "NoRaycast"],
      "collisionIgnore": [["Monster", "NoRaycast"]] })"), "test project");
    // On failure this returns with physics_ still null, and gtest then skips the test body.
    ASSERT_EQ(err, "");
    physics_ = &PhysicsWorld::Of(engine());
  }

  static SceneObject* Object(const std::string& name, Vec2 at, SceneObject* parent = nullptr) {
    SceneObject* o = SceneObject::Create(name, parent);
    // With a parent, the position is relative to it; without one, it is in world space.
    if (parent) o->transform().SetLocalPosition({at.x, at.y, 0});
    else o->transform().SetPosition({at.x, at.y, 0});
    return o;
  }
  static SceneObject* StaticBox(const std::string& name, Vec2 at, Vec2 size) {
    SceneObject* o = Object(name, at);
    o->AddComponent<BoxCollider>()->size = size;
    return o;
  }
  static SceneObject* DynamicBox(const std::string& name, Vec2 at, Vec2 size) {
    SceneObject* o = Object(name, at);
    o->AddComponent<RigidBody>();
    o->AddComponent<BoxCollider>()->size = size;
    return o;
  }
  static SceneObject* Ball(const std::string& name, Vec2 at, float radius, bool dynamic = true) {
    SceneObject* o = Object(name, at);
    if (dynamic) o->AddComponent<RigidBody>();
    o->AddComponent<CircleCollider>()->radius = radius;
    return o;
  }
  static RigidBody* Body(SceneObject* o) { return o->GetComponent<RigidBody>(); }
  static Vec2 Pos(SceneObject* o) { return o->transform().position().xy(); }
  static int Layer(const char* name) { return LayerMask::NameToLayer(name); }

  PhysicsWorld* physics_ = nullptr;
};

}  // namespace physics_test
