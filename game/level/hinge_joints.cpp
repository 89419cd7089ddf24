/*
 * Turns marker objects into physics joints as the level starts. Each Start gathers the colliders
 * under the marker, insists on exactly two, lets ResolvePair find their objects and bodies, and
 * has AddJointAt create the joint at the marker's position. The order in which the colliders are
 * found decides which object is first and which second: the joint component sits on the first and
 * is recorded on the second's actor. Whether or not a joint was made, the marker then destroys
 * itself.
 */
#include "game/level/hinge_joints.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/joint.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene/reflection.h"
#include "engine/scene/scene_object.h"
#include "game/animation/base_actor.h"
#include "game/level/joint_marker_support.h"

namespace game {

TC_REGISTER_COMPONENT(HingeDynamicJoint) { t.Field("sleepBodies", &HingeDynamicJoint::sleepBodies); }
TC_REGISTER_COMPONENT(HingeStaticJoint) {}

namespace {

struct Pair {
  eng::SceneObject* first = nullptr;
  eng::SceneObject* second = nullptr;
  eng::RigidBody* firstBody = nullptr;
  eng::RigidBody* secondBody = nullptr;
  BaseActor* secondActor = nullptr;
};

// The two objects a marker joins, with their bodies. False (logged) when the two candidates
// are one body, when the second has no actor to record the joint on, or when a body cannot be
// given.
bool ResolvePair(const std::string& marker, eng::Collider& a, eng::Collider& b, Pair& out) {
  eng::SceneObject& first = JoinedObject(a);
  eng::SceneObject& second = JoinedObject(b);
  if (&first == &second) {
    eng::Log::Error("joint marker \"", marker, "\": \"", a.gameObject().name(), "\" and \"", b.gameObject().name(),
                    "\" move with one body (\"", first.name(), "\"); nothing is joined");
    return false;
  }
  // The actor is checked before any body is added, so a pair refused for this reason is left
  // unchanged.
  out.secondActor = second.GetComponent<BaseActor>();
  if (!out.secondActor) {
    eng::Log::Error("joint marker \"", marker, "\": the second object \"", second.name(),
                    "\" has no actor to hold the joint; nothing is joined");
    return false;
  }
  out.firstBody = EnsureRigidBody(first, marker);
  // The second object is given a body only once the first has one; a failure on either side ends
  // in the single test below.
  out.secondBody = out.firstBody ? EnsureRigidBody(second, marker) : nullptr;
  if (!out.secondBody) return false;
  out.first = &first;
  out.second = &second;
  return true;
}

template <class J>
J* AddJointAt(const Pair& p, eng::Vec2 at) {
  auto* joint = p.first->AddComponent<J>();
  joint->autoConfigureConnectedAnchor = false;
  joint->enableCollision = false;
  joint->connectedBody = eng::Handle<eng::RigidBody>(p.secondBody);
  // The same world point is written in each object's own space, so the joint pulls neither object
  // when it is made. For unturned, unscaled objects at (2, 0) and (5, 1) and a marker at (3, 1),
  // the anchors are (1, 1) and (-2, 0).
  joint->anchor = p.first->transform().InverseTransformPoint(at);
  joint->connectedAnchor = p.second->transform().InverseTransformPoint(at);
  p.secondActor->AddJoint(joint);
  return joint;
}

std::string CountProblem(const char* what, size_t n) {
  return std::string(" finds ") + std::to_string(n) + " " + what + " (it needs exactly two); nothing is joined";
}

}  // namespace

void HingeDynamicJoint::Start() {
  eng::Vec2 at = transform().position().xy();
  // Solid shapes only, one per object, in the order found.
  std::vector<eng::Collider*> found;
  // An object with two solid shapes counts once. Two objects that share one body still count as
  // two here, and ResolvePair then refuses them.
  for (eng::Collider* c : CollidersUnderMarker(at, false))
    if (std::none_of(found.begin(), found.end(), [&](eng::Collider* f) { return &f->gameObject() == &c->gameObject(); }))
      found.push_back(c);
  Pair pair;
  if (found.size() != 2) {
    eng::Log::Warn("pivot marker \"", name(), "\"", CountProblem("solid objects", found.size()));
  } else if (ResolvePair(name(), *found[0], *found[1], pair)) {
    AddJointAt<eng::HingeJoint>(pair, at)->useLimits = false;
    if (sleepBodies) {
      for (eng::RigidBody* body : {pair.firstBody, pair.secondBody}) {
        // Motion is cleared first so that the bodies go to sleep at rest.
        body->SetVelocity({});
        body->SetAngularVelocity(0);
        body->Sleep();
      }
    }
  }
  eng::Destroy(&gameObject());
}

void HingeStaticJoint::Start() {
  eng::Vec2 at = transform().position().xy();
  // Unlike the pivot, a weld counts triggers too and counts every collider: one object with two
  // colliders already makes two.
  std::vector<eng::Collider*> found = CollidersUnderMarker(at, true);
  Pair pair;
  if (found.size() != 2) eng::Log::Warn("weld marker \"", name(), "\"", CountProblem("colliders", found.size()));
  else if (ResolvePair(name(), *found[0], *found[1], pair)) AddJointAt<eng::FixedJoint>(pair, at);
  eng::Destroy(&gameObject());
}

}  // namespace game
