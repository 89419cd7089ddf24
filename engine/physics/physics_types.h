#pragma once
// Plain values the physics parts share: materials, layer masks, bounds, contacts, ray hits.
// Units are metres, seconds and kilograms; angles the game sees are in degrees.
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string_view>
#include <vector>

#include "engine/base/math.h"
#include "engine/scene/field_codec.h"

namespace eng {

class Collider;
class RigidBody;
class SceneObject;

// How a collider's surface behaves. Touching surfaces mix their friction as the square root of
// the product and take the larger bounciness.
struct PhysicsMaterial {
  float friction = 0.4f;
  float bounciness = 0;
  bool operator==(const PhysicsMaterial&) const = default;
  static void Reflect(StructBuilder<PhysicsMaterial>& s) {
    s.Field("friction", &PhysicsMaterial::friction).Field("bounciness", &PhysicsMaterial::bounciness);
  }
};

// A set of physics layers (bit i = layer i of the project's layer list).
struct LayerMask {
  uint32_t value = 0;
  constexpr LayerMask() = default;
  constexpr LayerMask(uint32_t bits) : value(bits) {}

  static constexpr LayerMask Everything() { return LayerMask(~0u); }
  static constexpr LayerMask Nothing() { return LayerMask(0u); }
  // The layers of the running engine's project by name; unknown names add nothing.
  static LayerMask GetMask(std::initializer_list<std::string_view> names);
  static LayerMask GetMask(const std::vector<std::string>& names);
  // -1 for an unknown name.
  static int NameToLayer(std::string_view name);
  static std::string_view LayerToName(int layer);

  constexpr bool Contains(int layer) const { return layer >= 0 && layer < 32 && ((value >> layer) & 1u); }
  constexpr LayerMask operator~() const { return LayerMask(~value); }
  constexpr LayerMask operator|(LayerMask o) const { return LayerMask(value | o.value); }
  constexpr LayerMask operator&(LayerMask o) const { return LayerMask(value & o.value); }
  constexpr bool operator==(const LayerMask&) const = default;
};

// Scene form: a list of layer names (["Static", "Monster"]) or the bits as a number.
template <> struct FieldCodec<LayerMask> {
  static void Read(const nlohmann::json& j, LayerMask& out, FieldReader& r);
};

// An axis-aligned box in world space.
struct Bounds2 {
  Vec2 min, max;
  Vec2 center() const { return (min + max) * 0.5f; }
  Vec2 size() const { return max - min; }
  Vec2 extents() const { return (max - min) * 0.5f; }
  bool Contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

struct ContactPoint {
  Vec2 point;       // world position of the contact
  Vec2 normal;      // unit normal pointing from the other collider into the receiver
  float separation = 0;  // negative when the shapes overlap
};

// One contact as one side sees it. `collider`, `rigidbody` and `gameObject` are the OTHER
// object's; `otherCollider` is the receiver's own collider that was touched.
struct Collision {
  Collider* collider = nullptr;
  Collider* otherCollider = nullptr;
  RigidBody* rigidbody = nullptr;
  SceneObject* gameObject = nullptr;
  // Velocity of the other object relative to the receiver at the contact point, as they met.
  Vec2 relativeVelocity;
  std::vector<ContactPoint> contacts;
};

struct RaycastHit {
  Collider* collider = nullptr;   // null: nothing was hit
  RigidBody* rigidbody = nullptr; // the body the collider belongs to, if any
  Vec2 point;
  Vec2 normal;                    // surface normal at the hit, facing the caster
  float distance = 0;
  float fraction = 0;             // distance / the cast's length
  explicit operator bool() const { return collider != nullptr; }
};

enum class BodyType { Dynamic, Kinematic, Static };
TC_ENUM_NAMES(BodyType, {"Dynamic", BodyType::Dynamic}, {"Kinematic", BodyType::Kinematic}, {"Static", BodyType::Static})

enum class ForceMode { Force, Impulse };
TC_ENUM_NAMES(ForceMode, {"Force", ForceMode::Force}, {"Impulse", ForceMode::Impulse})

inline constexpr float kInfiniteDistance = std::numeric_limits<float>::infinity();

}  // namespace eng
