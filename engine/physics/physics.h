#pragma once
// Questions asked of the running engine's physics. Every query takes a layer mask (colliders on
// other layers are not seen) and sees triggers unless told not to. Results come in a stable
// order: overlaps by the colliders' creation order, casts nearest first. Destroyed colliders are
// never reported. A cast that starts inside a collider hits it at distance 0, its normal facing
// back along the cast.
//
// Queries see bodies where the last physics step left them (plus shapes added since); call
// SyncTransforms first to see objects game code moved in this frame.
#include <vector>

#include "engine/physics/physics_types.h"

namespace eng {

// What a cast should pass through: one collider, or every collider of one body.
struct CastIgnore {
  const Collider* collider = nullptr;
  const RigidBody* body = nullptr;
  CastIgnore() = default;
  CastIgnore(std::nullptr_t) {}
  CastIgnore(const Collider* c) : collider(c) {}
  CastIgnore(const RigidBody* b) : body(b) {}
};

class Physics {
 public:
  static std::vector<Collider*> OverlapCircle(Vec2 center, float radius, LayerMask mask = LayerMask::Everything(),
                                              bool includeTriggers = true);
  static std::vector<Collider*> OverlapPoint(Vec2 point, LayerMask mask = LayerMask::Everything(),
                                             bool includeTriggers = true);
  // The first collider along the ray; `direction` need not be unit length.
  static RaycastHit Raycast(Vec2 origin, Vec2 direction, float distance = kInfiniteDistance,
                            LayerMask mask = LayerMask::Everything(), CastIgnore ignore = {}, bool includeTriggers = true);
  // Every collider along the ray, nearest first (each once).
  static std::vector<RaycastHit> RaycastAll(Vec2 origin, Vec2 direction, float distance = kInfiniteDistance,
                                            LayerMask mask = LayerMask::Everything(), CastIgnore ignore = {},
                                            bool includeTriggers = true);
  // The first collider a circle of `radius` meets when swept from `origin`.
  static RaycastHit CircleCast(Vec2 origin, float radius, Vec2 direction, float distance = kInfiniteDistance,
                               LayerMask mask = LayerMask::Everything(), CastIgnore ignore = {}, bool includeTriggers = true);

  static Vec2 gravity();
  static void SetGravity(Vec2 g);
  static void SyncTransforms();
  // Whether the project's collision matrix lets the two layers touch.
  static bool GetIgnoreLayerCollision(int a, int b);

  // Casts without a length limit reach this far.
  static constexpr float kMaxCastDistance = 1000.0f;
};

}  // namespace eng
