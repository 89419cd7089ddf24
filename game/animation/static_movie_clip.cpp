/*
 * Sets up an actor drawn by one sprite on its main child: it finds the renderer, gives it a layer
 * and an order, connects the physics parts and finally lets the child swap in its sprite. A
 * missing required part ends the setup at that point, so the steps after it do not run.
 */
#include "game/animation/static_movie_clip.h"

#include "engine/base/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/reflection.h"
#include "game/animation/movie_clip_prop.h"
#include "game/animation/reattach_sprite_for_object.h"

namespace game {

TC_REGISTER_COMPONENT_BASE(StaticMovieClip, BaseActor) {
  t.Field("isInvisible", &StaticMovieClip::isInvisible).Field("useAutomaticOrder", &StaticMovieClip::useAutomaticOrder);
}

void StaticMovieClip::Start() {
  if (!_isInited) InitStaticMovieClip();
}

bool StaticMovieClip::InitStaticMovieClip() {
  // Marked before the checks, so Start does not retry a setup that failed here.
  _isInited = true;
  if (!InitMainChild()) {
    eng::Log::Error("actor \"", name(), "\" has no main child (a child whose name is part of its own); it is not set up");
    return false;
  }
  eng::SceneObject* mainChild = GetMainChild();
  auto* renderer = mainChild->GetComponent<eng::SpriteRenderer>();
  _spriteRenderer = eng::Handle<eng::SpriteRenderer>(renderer);
  if (!renderer) {
    eng::Log::Error("actor \"", name(), "\": its main child \"", mainChild->name(),
                    "\" has no sprite renderer; it is not set up");
    return false;
  }

  if (useAutomaticOrder) {
    auto* prop = GetComponent<MovieClipProp>();
    if (!prop) {
      eng::Log::Error("actor \"", name(), "\" orders itself automatically but has no MovieClipProp; it is not set up");
      return false;
    }
    renderer->sortingLayer = std::string(SortingLayerName(prop->sortingLayerMovieClip));
    // Added to the saved order, not put in its place: with the counter at -30000, a sprite saved
    // with order 2 gets -29998, and the next actor starts from -29999.
    renderer->order += orderStatic;
    ++orderStatic;
  }
  if (isInvisible) renderer->SetEnabled(false);

  eng::Collider* collider = GetComponent<eng::Collider>();
  eng::RigidBody* body = GetComponent<eng::RigidBody>();
  _collider = eng::Handle<eng::Collider>(collider);
  _rigidBody = eng::Handle<eng::RigidBody>(body);
  RestoreIsKinematicOption(body);
  ApplyPhysicsData(collider);

  if (auto* reattach = mainChild->GetComponent<ReattachSpriteForObject>()) reattach->Init();
  return true;
}

}  // namespace game
