#pragma once
// Placement of a scene object: local position (x, y, z), local z rotation in degrees and local
// scale, under an optional parent. World placement is the parents' affine maps composed down the
// tree; it is cached and recomputed only after a change above or at this transform.
#include <string_view>
#include <vector>

#include "engine/base/math.h"

namespace eng {

class SceneObject;

class Transform {
 public:
  explicit Transform(SceneObject& owner) : owner_(owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  SceneObject& gameObject() const { return owner_; }

  Vec3 localPosition() const { return localPosition_; }
  void SetLocalPosition(Vec3 p);
  float localRotation() const { return localRotation_; }
  void SetLocalRotation(float degrees);
  Vec3 localScale() const { return localScale_; }
  void SetLocalScale(Vec3 s);
  void SetLocalPlacement(Vec3 position, float degrees, Vec3 scale);
  // Local x, y and rotation at once (z and scale stay): one change, as a body moving it makes.
  void SetLocalPose(Vec2 position, float degrees);

  Vec3 position() const;
  void SetPosition(Vec3 world);
  // World rotation about z in degrees: the parents' rotations added up.
  float rotation() const;
  void SetRotation(float worldDegrees);
  // World scale, ignoring any shear that rotated parents with uneven scale give.
  Vec3 lossyScale() const;

  const Affine2& localToWorld() const;
  Affine2 worldToLocal() const { return localToWorld().Inverse(); }
  Vec2 TransformPoint(Vec2 local) const { return localToWorld().Apply(local); }
  Vec2 InverseTransformPoint(Vec2 world) const { return worldToLocal().Apply(world); }
  Vec2 TransformDirection(Vec2 local) const;
  Vec2 right() const { return TransformDirection({1, 0}); }
  Vec2 up() const { return TransformDirection({0, 1}); }
  void Translate(Vec3 delta) { SetLocalPosition(localPosition_ + delta); }
  void Rotate(float degrees) { SetLocalRotation(localRotation_ + degrees); }

  Transform* parent() const { return parent_; }
  // Keeps the world placement when `worldPositionStays`, else keeps the local values.
  void SetParent(Transform* newParent, bool worldPositionStays = true);
  size_t childCount() const { return children_.size(); }
  Transform* GetChild(size_t i) const { return i < children_.size() ? children_[i] : nullptr; }
  const std::vector<Transform*>& children() const { return children_; }
  // A child by name, or a path of names ("arm/hand"); destroyed children are skipped.
  Transform* Find(std::string_view path) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling() { SetSiblingIndex(1 << 30); }
  bool IsChildOf(const Transform& ancestor) const;
  Transform& root();

  // Bumped on every change of this transform's own local values, so that systems mirroring it
  // (a rigid body) can tell when game code moved it.
  uint32_t changeCount() const { return changeCount_; }
  // Bumped whenever the world placement may have changed (here or above): what was worked out
  // from localToWorld() under one number still holds while the number stays.
  uint32_t worldVersion() const { return worldVersion_; }

 private:
  friend class SceneObject;
  friend class World;
  void MarkDirty();
  void DetachFromParent();

  SceneObject& owner_;
  Vec3 localPosition_{};
  float localRotation_ = 0;
  Vec3 localScale_{1, 1, 1};
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  mutable Affine2 world_{};
  mutable float worldZ_ = 0;
  mutable bool dirty_ = true;
  uint32_t changeCount_ = 0;
  uint32_t worldVersion_ = 1;
};

}  // namespace eng
