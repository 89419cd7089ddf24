/*
 * Sets an actor up in a fixed order: main child, clip data, clip controller, then collider and
 * body. Each step needs the one before, since the clip is looked up by the child's name and the
 * controller sits on that child. A failure at any step leaves _baseReady false and the physics
 * settings unapplied.
 */
#include "game/animation/movie_clip_base.h"

#include "engine/base/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene/reflection.h"
#include "game/animation/animations_storage.h"

namespace game {

TC_REGISTER_COMPONENT_BASE(MovieClipBase, BaseActor) {
  t.Field("delayBetweenFrames", &MovieClipBase::delayBetweenFrames);
}

void MovieClipBase::Start() {
  if (!_isBaseInited) InitMovieClipBase(0, false);
}

bool MovieClipBase::InitMovieClipBase(int order, bool force) {
  if (_isBaseInited && !force) return _baseReady;
  // Marked before the work starts, so a failed attempt counts as made: later calls without `force`
  // return false without trying or logging again.
  _isBaseInited = true;
  _baseReady = false;

  if (!InitMainChild()) {
    eng::Log::Error("actor \"", name(), "\" has no main child (a child whose name is part of its own); it is not set up");
    return false;
  }
  eng::SceneObject* mainChild = GetMainChild();
  if (!AnimationsStorage::InitAnimations(mainChild->name())) {
    eng::Log::Error("actor \"", name(), "\": its clip \"", mainChild->name(), "\" did not load; it is not set up");
    return false;
  }
  auto* controller = mainChild->GetComponent<AnimationMovieClipController>();
  if (!controller) {
    eng::Log::Error("actor \"", name(), "\": its main child \"", mainChild->name(),
                    "\" has no AnimationMovieClipController; it is not set up");
    return false;
  }
  // Stored before Init runs, so the handle can be set on an actor whose set-up failed; baseReady()
  // is the test for a finished one.
  _animation = eng::Handle<AnimationMovieClipController>(controller);
  if (!controller->Init(order, force)) return false;  // the controller said why

  eng::Collider* collider = GetComponent<eng::Collider>();
  eng::RigidBody* body = GetComponent<eng::RigidBody>();
  _collider = eng::Handle<eng::Collider>(collider);
  _rigidBody = eng::Handle<eng::RigidBody>(body);
  // A null body or collider is accepted here, so an actor without physics still becomes ready.
  RestoreIsKinematicOption(body);
  ApplyPhysicsData(collider);
  _baseReady = true;
  return true;
}

}  // namespace game
