/*
 * Keeps the state that level actors share: the child that shows the picture, the explosion points,
 * the remaining lives and the joints tied to the actor. InitMainChild is the set-up step and
 * builds the explosion points as well. DecreaseLive then passes each hit on to one of two virtual
 * reactions, and the two Destroy methods take the joints or the whole object away.
 * DestroyMovieClip does not touch the joint list, so remembered joints go only through
 * DestroyJointsReferences.
 */
#include "game/animation/base_actor.h"

#include "engine/physics/box_collider.h"
#include "engine/physics/circle_collider.h"
#include "engine/physics/collider.h"
#include "engine/physics/joint.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene/reflection.h"

namespace game {

TC_REGISTER_COMPONENT(BaseActor) {
  t.Field("canCountLives", &BaseActor::canCountLives)
      .Field("lives", &BaseActor::lives)
      .Field("friction", &BaseActor::friction)
      .Field("bounciness", &BaseActor::bounciness)
      .Field("usePhysicsData", &BaseActor::usePhysicsData)
      .Field("hardCheckWithExplosion", &BaseActor::hardCheckWithExplosion)
      .Field("storedIsKinematicOption", &BaseActor::storedIsKinematicOption)
      .Field("noNeedRestoreKinematicOption", &BaseActor::noNeedRestoreKinematicOption)
      .Field("isHeavy", &BaseActor::isHeavy)
      .Method("DestroyJointsReferences", &BaseActor::DestroyJointsReferences)
      .Method("DestroyMovieClip", &BaseActor::DestroyMovieClip);
}

bool BaseActor::InitMainChild() {
  __mainChild.Reset();
  const std::string& own = name();
  // The order of the children decides when several names match, because the search stops at the
  // first. Children already marked destroyed can still be listed here, so they are passed over.
  for (eng::Transform* child : transform().children()) {
    eng::SceneObject& object = child->gameObject();
    if (object.IsDestroyed()) continue;
    if (own.find(object.name()) != std::string::npos) {
      __mainChild = eng::Handle<eng::SceneObject>(&object);
      break;
    }
  }
  // Runs whether or not a child was found, so the explosion points are valid even when the result
  // is false.
  InitExplosionsPoints();
  return static_cast<bool>(__mainChild);
}

void BaseActor::InitExplosionsPoints() {
  _pointsForExplosion.clear();
  if (hardCheckWithExplosion) {
    // The corners or the rim of the shape, in its own size (its offset is not added).
    if (eng::Collider* collider = GetComponent<eng::Collider>()) {
      if (auto* box = dynamic_cast<eng::BoxCollider*>(collider)) {
        // Half extents: a box of size 2 by 1 gives corners at x = -1 or 1 and y = -0.5 or 0.5.
        float w = box->size.x / 2, h = box->size.y / 2;
        _pointsForExplosion.insert(_pointsForExplosion.end(), {{-w, -h, 0}, {w, -h, 0}, {-w, h, 0}, {w, h, 0}});
      } else if (auto* circle = dynamic_cast<eng::CircleCollider*>(collider)) {
        float r = circle->radius;
        _pointsForExplosion.insert(_pointsForExplosion.end(), {{r, 0, 0}, {-r, 0, 0}, {0, r, 0}, {0, -r, 0}});
      } else {
        _pointsForExplosion.push_back({0, 0, 0});
      }
    }
  }
  // The centre is added in every case, so the list is never empty, even without a collider or with
  // the hard check off.
  _pointsForExplosion.push_back({0, 0, 0});
}

void BaseActor::AddJoint(eng::Joint* joint) {
  if (joint) _jointReferecncesList.emplace_back(joint);
}

void BaseActor::RestoreIsKinematicOption(eng::RigidBody* pRb) {
  if (!pRb || noNeedRestoreKinematicOption) return;
  pRb->SetIsKinematic(storedIsKinematicOption);
}

void BaseActor::DecreaseLive(int decr) {
  if (!_canDecreaseLives) return;
  // With 100 lives and hits of 30, three hits leave 70, 40 and 10 and call DecreaseLiveMovieClip;
  // the fourth gives -20 and calls NoLives.
  lives -= decr;
  if (lives > 0) {
    DecreaseLiveMovieClip();
  } else {
    // Cleared before NoLives runs, so a further hit raised from inside that reaction returns at
    // once instead of entering it again.
    _canDecreaseLives = false;
    NoLives();
  }
}

void BaseActor::DestroyJointsReferences() {
  for (eng::Joint* joint : gameObject().GetComponents<eng::Joint>()) eng::Destroy(joint);
  // A remembered joint may be gone by now; its handle then yields null and is skipped.
  for (auto& handle : _jointReferecncesList)
    if (eng::Joint* joint = handle.Get()) eng::Destroy(joint);
  _jointReferecncesList.clear();
}

void BaseActor::DestroyMovieClip() {
  DestroyMovieClipActor();
  eng::Destroy(&gameObject());
}

void BaseActor::ApplyPhysicsData(eng::Collider* collider) {
  if (collider && usePhysicsData) collider->material = eng::PhysicsMaterial{friction, bounciness};
}

}  // namespace game
