#pragma once
// The base of every level object that can be hit, burnt, blown up or joined to others: its main
// child (the child that carries its picture), a lives counter that fire wears down, the points an
// explosion tests against, the joints other objects hang on it, the physics material it gives its
// collider and the body type it starts with. Subclasses override the four reactions.
#include <vector>

#include "engine/base/math.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace eng {
class Joint;
class RigidBody;
class Collider;
}  // namespace eng

namespace game {

class BaseActor : public eng::Component {
 public:
  bool _isDying = false;  // set by subclasses once their death or break has begun
  eng::Handle<eng::SceneObject> __mainChild;
  bool canCountLives = false;  // fire takes lives from it
  int lives = 100;
  float friction = 0;
  float bounciness = 0;
  bool usePhysicsData = true;  // give the collider a material of its own from the two values above
  bool hardCheckWithExplosion = false;  // explosions test the collider's edges, not only its centre
  bool storedIsKinematicOption = false;  // the body type forced at set-up: kinematic when true
  bool noNeedRestoreKinematicOption = false;  // leave the body type alone (set by joint builders)
  bool isHeavy = false;
  bool _canDecreaseLives = true;
  std::vector<eng::Handle<eng::Joint>> _jointReferecncesList;  // joints on other objects tied to this one
  std::vector<eng::Vec3> _pointsForExplosion;                  // in the actor's local space

  // Finds the main child (the first direct child whose name occurs in this object's name, so
  // that "brick" is the main child of "brick (3)"), then builds the explosion points. False
  // when there is no such child.
  bool InitMainChild();
  void InitExplosionsPoints();
  eng::SceneObject* GetMainChild() const { return __mainChild.Get(); }
  const std::vector<eng::Vec3>& GetPointsForExplosion() const { return _pointsForExplosion; }

  // Remembers a joint on another object that holds this actor.
  void AddJoint(eng::Joint* joint);
  // Forces the stored body type on `pRb`, unless there is none or a joint builder said not to.
  void RestoreIsKinematicOption(eng::RigidBody* pRb);
  // Takes lives: DecreaseLiveMovieClip while some remain, NoLives once (when they run out).
  void DecreaseLive(int decr);

  // Reached by an explosion or by something that kills at once; `object` caused it, or null.
  virtual void Explode(eng::SceneObject* object) {}
  virtual void DecreaseLiveMovieClip() {}
  virtual void NoLives() {}
  // The last step before the actor's object is destroyed.
  virtual void DestroyMovieClipActor() {}

  // Destroys the joints on this object and those elsewhere that still hold it.
  void DestroyJointsReferences();
  // DestroyMovieClipActor, then the actor's object goes.
  void DestroyMovieClip();

 protected:
  // The collider's own physics material from `friction` and `bounciness`, when asked for.
  void ApplyPhysicsData(eng::Collider* collider);
};

}  // namespace game
