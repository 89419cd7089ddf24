/*
 * Turns the press that began in this frame into a world point through the main camera, then looks
 * for the object among the colliders around that point.
 */
#include "game/level/tap_on_object.h"

#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/camera.h"
#include "platform/profile.h"

namespace game {

bool TapLandsOn(const eng::SceneObject& object, float radius) {
  eng::Vec2 screen;
  if (platform::Profile::Get().isMobile) {
    if (eng::Input::touchCount() < 1) return false;
    eng::Touch touch = eng::Input::GetTouch(0);
    if (touch.phase != eng::TouchPhase::Began) return false;
    screen = touch.position;
  } else {
    if (!eng::Input::GetMouseButtonDown(0)) return false;
    screen = eng::Input::mousePosition();
  }
  eng::Camera* camera = eng::Camera::main();
  if (!camera) return false;
  eng::Vec2 world = camera->ScreenToWorld(screen);
  for (eng::Collider* c : eng::Physics::OverlapCircle(world, radius)) {
    if (&c->gameObject() == &object) return true;
    // A collider may sit on a different object from its rigid body, so a hit on such a part still
    // counts for the object that holds the body.
    eng::RigidBody* body = c->attachedRigidbody();
    if (body && &body->gameObject() == &object) return true;
  }
  return false;
}

}  // namespace game
