/*
 * Keeps a placement as local values and works out the world matrix and world z only when asked.
 * The local setters bump changeCount_ and call MarkDirty(), which marks the subtree down to
 * transforms that are already dirty; localToWorld() later refreshes a dirty transform after its
 * parent. worldZ_ is cached beside the matrix and is current only once localToWorld() has run, so
 * it is read after that call. Parent and child links are plain pointers, changed on both sides
 * together.
 */
#include "engine/scene/transform.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/scene_object.h"

namespace eng {

void Transform::MarkDirty() {
  // A transform is made clean only through its parent's world placement, which cleans the parent
  // first; so under a dirty transform everything is dirty already and the walk can stop there.
  // (An object moved twice in a frame walks its subtree once.)
  if (dirty_) return;
  dirty_ = true;
  ++worldVersion_;
  for (Transform* c : children_) c->MarkDirty();
}

void Transform::SetLocalPosition(Vec3 p) {
  localPosition_ = p;
  ++changeCount_;
  MarkDirty();
}

void Transform::SetLocalRotation(float degrees) {
  localRotation_ = degrees;
  ++changeCount_;
  MarkDirty();
}

void Transform::SetLocalScale(Vec3 s) {
  localScale_ = s;
  ++changeCount_;
  MarkDirty();
}

void Transform::SetLocalPlacement(Vec3 position, float degrees, Vec3 scale) {
  localPosition_ = position;
  localRotation_ = degrees;
  localScale_ = scale;
  ++changeCount_;
  MarkDirty();
}

void Transform::SetLocalPose(Vec2 position, float degrees) {
  localPosition_.x = position.x;
  localPosition_.y = position.y;
  localRotation_ = degrees;
  ++changeCount_;
  MarkDirty();
}

const Affine2& Transform::localToWorld() const {
  if (dirty_) {
    Affine2 local = Affine2::TRS(localPosition_.xy(), localRotation_, {localScale_.x, localScale_.y});
    if (parent_) {
      world_ = parent_->localToWorld() * local;
      // The parent's call above has just refreshed its worldZ_. Depth only adds up: the parent's
      // scale and rotation do not touch it.
      worldZ_ = parent_->worldZ_ + localPosition_.z;
    } else {
      world_ = local;
      worldZ_ = localPosition_.z;
    }
    dirty_ = false;
  }
  return world_;
}

Vec3 Transform::position() const {
  // A root's world position is its local one: no need to build its matrix (with a sine and a
  // cosine) just to read it back.
  if (!parent_) return localPosition_;
  const Affine2& m = localToWorld();
  return {m.tx, m.ty, worldZ_};
}

void Transform::SetPosition(Vec3 world) {
  if (!parent_) {
    SetLocalPosition(world);
    return;
  }
  // x and y go through the parent's inverse matrix, while z is a plain difference: world z 5 under
  // a parent at 2 is stored as 3.
  Vec2 local = parent_->worldToLocal().Apply(world.xy());
  parent_->localToWorld();
  SetLocalPosition({local.x, local.y, world.z - parent_->worldZ_});
}

// The sum is not wrapped: 270 under a parent at 180 gives 450.
float Transform::rotation() const {
  float r = localRotation_;
  for (Transform* p = parent_; p; p = p->parent_) r += p->localRotation_;
  return r;
}

void Transform::SetRotation(float worldDegrees) {
  SetLocalRotation(worldDegrees - (parent_ ? parent_->rotation() : 0.0f));
}

Vec3 Transform::lossyScale() const {
  Vec3 s = localScale_;
  for (Transform* p = parent_; p; p = p->parent_) s = Vec3::Scale(s, p->localScale_);
  return s;
}

// Turns by the world rotation alone, so position and scale have no effect: at 90 degrees (1, 0)
// becomes about (0, 1).
Vec2 Transform::TransformDirection(Vec2 local) const {
  float r = rotation() * kDegToRad;
  float c = std::cos(r), s = std::sin(r);
  return {local.x * c - local.y * s, local.x * s + local.y * c};
}

// Leaves the world cache unmarked, so a caller that keeps the transform must mark it dirty
// afterwards, as SetParent() does.
void Transform::DetachFromParent() {
  if (!parent_) return;
  auto& sib = parent_->children_;
  sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  parent_ = nullptr;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  if (newParent == parent_) return;
  // A transform cannot go under itself or under one of its own descendants.
  for (Transform* p = newParent; p; p = p->parent_)
    if (p == this) return;
  // Copied before the links change, because the old parent still counts in it. The call also
  // leaves this transform clean, so that MarkDirty() below does not stop at once.
  Affine2 world = localToWorld();
  float worldZ = worldZ_;
  float worldRot = rotation();
  DetachFromParent();
  parent_ = newParent;
  if (newParent) newParent->children_.push_back(this);
  if (worldPositionStays) {
    Affine2 local = newParent ? newParent->worldToLocal() * world : world;
    Vec2 sc = local.ScaleFactors();
    float rot = newParent ? worldRot - newParent->rotation() : worldRot;
    float parentZ = 0;
    if (newParent) {
      newParent->localToWorld();
      parentZ = newParent->worldZ_;
    }
    localPosition_ = {local.tx, local.ty, worldZ - parentZ};
    localRotation_ = rot;
    // The 2D matrix knows nothing of z scale, so the old local one stays.
    localScale_ = {sc.x, sc.y, localScale_.z};
    ++changeCount_;
  }
  MarkDirty();
  owner_.OnParentChanged();
}

// Goes down one level per name and takes the first match in sibling order, without coming back to
// try a later twin. An empty path gives this transform itself, and "arm/" finds the same as "arm".
Transform* Transform::Find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view name = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* c : cur->children_) {
      if (!c->owner_.IsDestroyed() && c->owner_.name() == name) {
        next = c;
        break;
      }
    }
    if (!next) return nullptr;
    cur = next;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return const_cast<Transform*>(cur);
}

int Transform::GetSiblingIndex() const {
  if (!parent_) return 0;
  auto& sib = parent_->children_;
  return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& sib = parent_->children_;
  sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  // The range is taken after the removal, so any larger index means last. With children A, B, C,
  // moving A to 1 gives B, A, C.
  index = std::clamp(index, 0, static_cast<int>(sib.size()));
  sib.insert(sib.begin() + index, this);
}

bool Transform::IsChildOf(const Transform& ancestor) const {
  for (const Transform* p = this; p; p = p->parent_)
    if (p == &ancestor) return true;
  return false;
}

Transform& Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return *t;
}

}  // namespace eng
