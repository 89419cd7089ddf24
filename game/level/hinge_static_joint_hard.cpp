/*
 * Merges several objects into one rigid body at level start. Start logs what Problems finds, makes
 * sure the main object has a body, then for each piece copies its shape with CopyShapeInto,
 * reparents it and takes its own body and collider out of the physics. A problem with one entry
 * does not stop the others; only a missing main body, or one that cannot be given a rigid body,
 * leaves everything unmerged. The marker removes itself in every case.
 */
#include "game/level/hinge_static_joint_hard.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/base/log.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/circle_collider.h"
#include "engine/physics/polygon_collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene/reflection.h"
#include "engine/scene/scene_object.h"
#include "game/level/joint_marker_support.h"

namespace game {

TC_REGISTER_COMPONENT(HingeStaticJointHard) {
  t.Field("mainBody", &HingeStaticJointHard::mainBody).Field("secondBodies", &HingeStaticJointHard::secondBodies);
}

namespace {

void CopyCommon(const eng::Collider& from, eng::Collider& to) {
  to.isTrigger = from.isTrigger;
  to.material = from.material;
  to.density = from.density;
}

// A map is axis-aligned when it neither turns nor shears (a mirror is fine).
bool AxisAligned(const eng::Affine2& m) {
  constexpr float kEpsilon = 1e-5f;
  // A scale of (-2, 3) leaves b and c at zero and passes; a quarter turn puts 1 and -1 there and
  // fails.
  return std::fabs(m.b) < kEpsilon && std::fabs(m.c) < kEpsilon;
}

std::vector<eng::Vec2> Mapped(const eng::Affine2& m, const std::vector<eng::Vec2>& points, eng::Vec2 offset) {
  std::vector<eng::Vec2> out;
  out.reserve(points.size());
  // The offset is added before the map is applied, so it is turned and scaled with the piece. The
  // points come out with the offset already in them, and callers do not set it again on the copy.
  for (eng::Vec2 p : points) out.push_back(m.Apply(p + offset));
  return out;
}

}  // namespace

eng::Collider* CopyShapeInto(eng::SceneObject& main, const eng::SceneObject& piece) {
  // From the piece's own space into the main object's (the space its colliders are drawn in).
  const eng::Affine2 rel = main.transform().worldToLocal() * piece.transform().localToWorld();
  // The first kind found wins, in the order circle, box, polygon, and only that one shape is
  // copied. Start looks for the collider to remove in the same order, so the one removed is the
  // one copied.
  if (auto* circle = piece.GetComponent<eng::CircleCollider>()) {
    auto* copy = main.AddComponent<eng::CircleCollider>();
    CopyCommon(*circle, *copy);
    eng::Vec2 s = rel.ScaleFactors();
    // A circle cannot become an ellipse, so the larger scale counts: radius 0.5 under a scale of
    // (2, 3) becomes 1.5.
    copy->radius = circle->radius * std::max(std::fabs(s.x), std::fabs(s.y));
    copy->offset = rel.Apply(circle->offset);
    return copy;
  }
  if (auto* box = piece.GetComponent<eng::BoxCollider>()) {
    if (AxisAligned(rel)) {
      auto* copy = main.AddComponent<eng::BoxCollider>();
      CopyCommon(*box, *copy);
      // A mirrored piece has a negative factor, and a size must stay positive: a 1 by 2 box under
      // a = -2, d = 3 becomes 2 by 6.
      copy->size = {std::fabs(box->size.x * rel.a), std::fabs(box->size.y * rel.d)};
      copy->offset = rel.Apply(box->offset);
      return copy;
    }
    eng::Vec2 h = box->size * 0.5f;
    auto* copy = main.AddComponent<eng::PolygonCollider>();
    CopyCommon(*box, *copy);
    // The four corners go round in order, starting at the lower left, so that they form an outline
    // that does not cross itself.
    copy->points = Mapped(rel, {{-h.x, -h.y}, {h.x, -h.y}, {h.x, h.y}, {-h.x, h.y}}, box->offset);
    return copy;
  }
  if (auto* polygon = piece.GetComponent<eng::PolygonCollider>()) {
    auto* copy = main.AddComponent<eng::PolygonCollider>();
    CopyCommon(*polygon, *copy);
    if (polygon->paths.empty()) {
      copy->points = Mapped(rel, polygon->points, polygon->offset);
    } else {
      // Each path is mapped on its own, so a shape made of several outlines keeps them separate.
      for (const auto& path : polygon->paths) copy->paths.push_back(Mapped(rel, path, polygon->offset));
    }
    return copy;
  }
  return nullptr;
}

std::vector<std::string> HingeStaticJointHard::Problems() const {
  std::vector<std::string> out;
  const std::string me = "merge marker \"" + name() + "\"";
  eng::SceneObject* main = mainBody.Get();
  if (!main) out.push_back(me + " has no mainBody: nothing is merged");
  for (size_t i = 0; i < secondBodies.size(); ++i) {
    const std::string entry = me + ": secondBodies[" + std::to_string(i) + "]";
    eng::SceneObject* piece = secondBodies[i].Get();
    // The empty test comes before the comparison, so an empty entry is not taken for the main body
    // when that is missing too.
    if (!piece) out.push_back(entry + " is empty");
    else if (piece == main) out.push_back(entry + " is the main body itself");
    else if (!piece->GetComponent<eng::CircleCollider>() && !piece->GetComponent<eng::BoxCollider>() &&
             !piece->GetComponent<eng::PolygonCollider>())
      out.push_back(entry + " (\"" + piece->name() + "\") has no circle, box or polygon shape");
  }
  return out;
}

void HingeStaticJointHard::Start() {
  for (const std::string& problem : Problems()) eng::Log::Error(problem);
  eng::SceneObject* main = mainBody.Get();
  eng::RigidBody* mainRb = main ? EnsureRigidBody(*main, name()) : nullptr;
  if (mainRb) {
    for (auto& handle : secondBodies) {
      eng::SceneObject* piece = handle.Get();
      if (!piece || piece == main) continue;
      CopyShapeInto(*main, *piece);
      // The piece keeps its place in the world, so its picture stays where the copied shape was
      // put.
      piece->transform().SetParent(&main->transform(), true);
      // Gone from the physics now, not at the end of the frame: the piece and its copy must
      // never push each other apart.
      if (auto* body = piece->GetComponent<eng::RigidBody>()) {
        body->SetEnabled(false);
        eng::Destroy(body);
      }
      eng::Collider* own = nullptr;
      if (!(own = piece->GetComponent<eng::CircleCollider>()))
        if (!(own = piece->GetComponent<eng::BoxCollider>())) own = piece->GetComponent<eng::PolygonCollider>();
      if (own) {
        own->SetEnabled(false);
        eng::Destroy(own);
      }
    }
  }
  eng::Destroy(&gameObject());
}

}  // namespace game
