#pragma once
// The physics of the running engine: a Box2D world stepped at the engine's fixed step.
// Each step: bring bodies and shapes up to date with the scene (transforms moved by game code
// teleport their bodies; changed collider fields rebuild their shapes; new joints are built),
// step Box2D, move the transforms of moving bodies to their bodies, then call the contacts of the
// step in the order they happened: OnCollisionEnter on both sides of a new solid contact,
// OnTriggerEnter / OnTriggerExit on both sides of a trigger overlap that begins or ends. A side
// is the collider's object, and its rigid body's object too when that is another (a parent).
// The older collider's side hears first.
//
// Box2D forbids changes while it steps, so contacts are buffered and called after it. Game code
// called from a contact may add, remove, enable and disable bodies, shapes and joints freely.
// A contact with an object that was destroyed or disabled before its turn is not called. A
// trigger overlap that ends because a shape was disabled or destroyed calls OnTriggerExit at once.
#include <cstdint>
#include <unordered_map>
#include <memory>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/physics/physics_types.h"
#include "engine/scene/engine_system.h"

class b2World;
struct b2Vec2;
class b2Body;
class b2Fixture;
class b2Contact;
class b2Joint;

namespace eng {

class Engine;
class Component;
class Joint;
class Transform;

namespace physics_detail {
struct BodyLink;
class Listener;
}  // namespace physics_detail

class PhysicsWorld : public EngineSystem {
 public:
  explicit PhysicsWorld(Engine& engine);
  ~PhysicsWorld() override;

  // The engine's physics, or null.
  static PhysicsWorld* Find(Engine& engine);
  // The engine's physics, added to it when it has none yet.
  static PhysicsWorld& Of(Engine& engine);

  void FixedStep(float dt) override;
  // Brings bodies and shapes up to date with the scene without stepping (queries otherwise see
  // the scene as the last step left it, plus shapes added since).
  void SyncTransforms();

  Vec2 gravity() const;
  void SetGravity(Vec2 g);
  int velocityIterations = 8;
  int positionIterations = 3;

  b2World& box2d() { return *world_; }
  size_t bodyCount() const { return links_.size(); }
  size_t colliderCount() const { return colliders_.size(); }
  size_t jointCount() const { return joints_.size(); }
  size_t touchingPairCount() const { return pairs_.size(); }
  nlohmann::json Report() const;

  // Registration, called by the components.
  void AddBody(RigidBody& rb);
  void EnableBody(RigidBody& rb, bool enabled);
  void RemoveBody(RigidBody& rb);
  void AddCollider(Collider& c);
  void RemoveCollider(Collider& c, bool callExits);
  // The collider's memory goes: nothing may refer to it any more.
  void ForgetCollider(Collider& c);
  // Calls the exits held back while a contact was being called; with `only`, just those of
  // that collider (which is about to go).
  void RunPostponedExits(const Collider* only = nullptr);
  void AddJoint(Joint& j);
  void RemoveJoint(Joint& j);
  // After a rigid body's own mass settings or shapes change.
  void RefreshMass(RigidBody& rb);
  // Serial numbers give colliders their stable order.
  uint64_t NextSerial() { return ++serial_; }

 private:
  friend class physics_detail::Listener;
  friend class Physics;
  using PairKey = std::pair<uint64_t, uint64_t>;
  struct PairState {
    int touching = 0;
    bool entered = false;
    bool trigger = false;
  };
  struct Event {
    enum Kind : uint8_t { Begin, End } kind;
    bool trigger = false;
    bool dead = false;
    Collider* a = nullptr;  // a has the lower serial
    Collider* b = nullptr;
    PairKey key;
    Vec2 relativeVelocity;  // of b relative to a
    int pointCount = 0;
    ContactPoint points[2];  // normals point from a toward b
  };

  // Contacts, from Box2D's listener.
  void OnBeginContact(b2Contact* contact);
  void OnEndContact(b2Contact* contact);
  void OnJointGoodbye(b2Joint* joint);
  bool ShouldCollide(b2Fixture* a, b2Fixture* b) const;

  void PrepareMoves(float dt);
  void FinishMoves();
  void WriteTransforms();
  void SyncCollider(Collider& c);
  void SyncLinkPose(physics_detail::BodyLink& link);
  void SyncJoint(Joint& j);
  void BreakJoints(float dt);
  void Dispatch();
  void DispatchEvent(size_t index);
  void CallExits(size_t index);
  void SendToSide(size_t index, bool sideA, bool exit);
  void ForgetPairsOf(Collider& c);

  physics_detail::BodyLink* ResolveLink(Collider& c);
  void Attach(Collider& c);
  void BuildFixtures(Collider& c);
  void DestroyFixtures(Collider& c);
  void DestroyJointNow(Joint& j, bool destroyComponent);
  void RefreshChain(Collider& c);
  bool ChainChanged(const Collider& c) const;
  void WakeAround(b2Body* body);
  Affine2 ToBodySpace(const physics_detail::BodyLink& link, const Transform& from) const;
  void ReattachSubtree(SceneObject& root);
  bool Alive(const Collider* c) const;
  void MakeBox2dWorld(b2Vec2 gravity);
  void FreshWorldIfEmptied();

  Engine& engine_;
  std::unique_ptr<b2World> world_;
  std::unique_ptr<physics_detail::Listener> listener_;
  b2Body* ground_ = nullptr;
  std::vector<physics_detail::BodyLink*> links_;
  std::vector<Collider*> colliders_;
  std::vector<Joint*> joints_;
  std::vector<Event> events_;
  // Looked up on every contact Box2D reports, so hashed rather than kept in order.
  struct PairHash {
    size_t operator()(const std::pair<PairKey, bool>& k) const {
      uint64_t h = k.first.first * 0x9e3779b97f4a7c15ull ^ (k.first.second + (k.second ? 0x632be59bd9b4e019ull : 0));
      h ^= h >> 29;
      h *= 0xbf58476d1ce4e5b9ull;
      return static_cast<size_t>(h ^ (h >> 32));
    }
  };
  std::unordered_map<std::pair<PairKey, bool>, PairState, PairHash> pairs_;
  uint64_t serial_ = 0;
  bool stepping_ = false;
  bool used_ = false;  // a body or shape has been in this Box2D world
  int dispatchDepth_ = 0;
  std::vector<size_t> postponedExits_;
  std::vector<float> scratchKey_;
  std::vector<physics_detail::BodyLink*> written_;
};

}  // namespace eng
