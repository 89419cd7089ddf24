// Physics components built from scene files, and the same scene stepped twice.
#include <cstring>

#include "physics_fixture.h"

namespace physics_test {
namespace {

// Unlike PhysicsTest, this runs the engine on a project folder on disk, so that scenes go through
// the real loading path.
class PhysicsSceneTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    // The project file has to be in place before the engine starts on the folder.
    dir_.Write("project.json", R"({"layers": ["Default", "Monster", "Static"]})");
    StartEngine(dir_.path());
  }
  // Writes the text as a scene file and loads it at once. The result is false when the content is
  // rejected, which the misspelling test relies on.
  bool Load(const std::string& text, const std::string& name = "s") {
    dir_.Write("scenes/" + name + ".json", text);
    return engine().scenes().LoadNow(name);
  }
  testing_support::TempDir dir_;
};

TEST_F(PhysicsSceneTest, EveryPhysicsFieldReadsFromTheScene) {
  ASSERT_TRUE(Load(R"({"scene": "s", "objects": [
    {"id": "ground", "name": "ground", "layer": "Static", "position": [0, -1], "components": [
      {"type": "BoxCollider", "size": [10, 1], "offset": [0, 0.5], "isTrigger": false,
       "material": {"friction": 0.2, "bounciness": 0.1}}]},
    {"id": "axle", "name": "axle", "position": [0, 3], "components": [
      {"type": "RigidBody", "bodyType": "Kinematic"},
      {"type": "HingeJoint", "connectedBody": {"ref": "wheel"}, "autoConfigureConnectedAnchor": false,
       "useMotor": true, "motor": {"motorSpeed": 45, "maxMotorTorque": 500}, "breakForce": 1000000}]},
    {"id": "wheel", "name": "wheel", "position": [0, 3], "components": [
      {"type": "RigidBody", "mass": 2, "angularDrag": 0, "gravityScale": 0.5},
      {"type": "CircleCollider", "radius": 0.5, "density": 2}]},
    {"id": "rock", "name": "rock", "position": [3, 2], "components": [
      {"type": "RigidBody", "useAutoMass": true, "bullet": true, "freezeRotation": true, "startAsleep": true},
      {"type": "PolygonCollider", "points": [[0, 0], [1, 0], [0.5, 1]], "density": 2}]},
    {"id": "zone", "name": "zone", "position": [-3, 0], "components": [
      {"type": "CircleCollider", "radius": 1, "isTrigger": true, "enabled": false}]}
  ]})"));
  // Half a second or so of stepping gives the motor time to reach its speed, and would let the
  // rock fall if it were awake.
  Frames(30);
  auto* ground = FindObject("ground")->GetComponent<BoxCollider>();
  EXPECT_EQ(ground->size, Vec2(10, 1));
  EXPECT_EQ(ground->material, (PhysicsMaterial{0.2f, 0.1f}));
  // The centre is at -1 + 0.5 = -0.5 and half the height is 0.5, which puts the top at 0.
  EXPECT_NEAR(ground->bounds().max.y, 0.0f, 1e-5f);  // offset half a unit up
  EXPECT_EQ(ground->layer(), 2);
  RigidBody* axle = FindObject("axle")->GetComponent<RigidBody>();
  RigidBody* wheel = FindObject("wheel")->GetComponent<RigidBody>();
  EXPECT_EQ(axle->bodyType(), BodyType::Kinematic);
  // The collider's density has no say without useAutoMass; it would have given about 1.57 for this
  // disc.
  EXPECT_FLOAT_EQ(wheel->mass(), 2.0f);
  EXPECT_FLOAT_EQ(wheel->gravityScale(), 0.5f);
  auto* hinge = FindObject("axle")->GetComponent<HingeJoint>();
  // The axle comes before the wheel in the file, so a reference may name an object that is listed
  // later. It names the object but ends up at its RigidBody.
  EXPECT_EQ(hinge->connectedBody.Get(), wheel);
  EXPECT_TRUE(hinge->isBuilt());
  EXPECT_NEAR(hinge->jointSpeed(), 45.0f, 0.5f);
  RigidBody* rock = FindObject("rock")->GetComponent<RigidBody>();
  EXPECT_NEAR(rock->mass(), 1.0f, 1e-4f);  // half a square unit at density 2
  EXPECT_TRUE(rock->bullet());
  EXPECT_TRUE(rock->freezeRotation());
  EXPECT_TRUE(rock->IsSleeping());
  // Still at its starting height after all the frames, so it really slept through them instead of
  // only reporting that it does.
  EXPECT_NEAR(rock->position().y, 2.0f, 1e-6f);
  auto* zone = FindObject("zone")->GetComponent<CircleCollider>();
  EXPECT_TRUE(zone->isTrigger);
  EXPECT_FALSE(zone->enabled());
  // The point is 0.5 from the centre of a circle of radius 1, so distance is not why nothing is
  // found.
  EXPECT_TRUE(Physics::OverlapPoint({-3, 0.5f}).empty());
}

TEST_F(PhysicsSceneTest, AMisspelledPhysicsFieldIsAContentErrorNamingIt) {
  EXPECT_FALSE(Load(R"({"scene": "s", "objects": [
    {"name": "ball", "components": [{"type": "CircleCollider", "radiuss": 1}]}]})"));
  EXPECT_TRUE(Log::Contains("radiuss"));
  // Here the field name is right and its value is unknown. The log must quote the bad value, so
  // that an author can find it.
  EXPECT_FALSE(Load(R"({"scene": "t", "objects": [
    {"name": "ball", "components": [{"type": "RigidBody", "bodyType": "Floating"}]}]})", "t"));
  EXPECT_TRUE(Log::Contains("Floating"));
}

// A pile of boxes and balls with a hinge and a weld, stepped for three seconds; every position
// and angle, bit for bit.
std::vector<uint32_t> RunPile() {
  std::vector<SceneObject*> things;
  SceneObject* ground = SceneObject::Create("ground");
  ground->AddComponent<BoxCollider>()->size = {20, 1};
  for (int i = 0; i < 40; ++i) {
    SceneObject* o = SceneObject::Create("thing");
    // Rows of sixteen, 0.37 apart, with 0.9 between rows. Thing 17 is in column 1 of row 1, at
    // (-2.63, 1.9); the third row holds only eight.
    o->transform().SetPosition({-3.0f + 0.37f * static_cast<float>(i % 16), 1.0f + 0.9f * static_cast<float>(i / 16), 0});
    o->transform().SetRotation(7.0f * static_cast<float>(i));
    o->AddComponent<RigidBody>();
    // Odd things are balls and even ones boxes, so the hinge (3 and 4) and the weld (10 and 11)
    // each join a ball to a box.
    if (i % 2) o->AddComponent<CircleCollider>()->radius = 0.2f;
    else o->AddComponent<BoxCollider>()->size = {0.35f, 0.3f};
    things.push_back(o);
  }
  auto* hinge = things[3]->AddComponent<HingeJoint>();
  hinge->connectedBody = things[4]->GetComponent<RigidBody>();
  auto* weld = things[10]->AddComponent<FixedJoint>();
  weld->connectedBody = things[11]->GetComponent<RigidBody>();
  Engine::Get().RunFrames(180);
  std::vector<uint32_t> bits;
  for (SceneObject* o : things) {
    float v[3] = {o->transform().position().x, o->transform().position().y, o->transform().rotation()};
    for (float f : v) {
      uint32_t u;
      // Copying the bits makes the comparison exact: as floats, 0 and -0 would be equal and a NaN
      // would differ from itself.
      std::memcpy(&u, &f, sizeof u);
      bits.push_back(u);
    }
  }
  return bits;
}

TEST_F(PhysicsSceneTest, TheSameSceneSteppedTheSameWayGivesTheSameResultBitForBit) {
  std::vector<uint32_t> first = RunPile();
  // A fresh engine, so the second pile does not land among the first one's objects. The first
  // result is plain numbers and outlives the restart.
  StartEngine(dir_.path());
  std::vector<uint32_t> second = RunPile();
  EXPECT_EQ(first, second);
  // The digest lets runs of different builds be compared by hand.
  uint64_t digest = 1469598103934665603ull;
  // Each value is mixed in before the multiplication, so the order of the values matters as well.
  // Unsigned overflow simply wraps.
  for (uint32_t u : first) digest = (digest ^ u) * 1099511628211ull;
  RecordProperty("pile_digest", std::to_string(digest));
}

}  // namespace
}  // namespace physics_test
