#pragma once
// A behaviour attached to a scene object. The engine calls the lifecycle methods below on active
// objects with enabled components; each component also owns its delayed calls and routines.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/handle.h"
#include "engine/scene/scene_object.h"
#include "engine/time/routine.h"
#include "engine/time/time.h"

namespace eng {

class Collider;
struct Collision;
class TypeInfo;

class Component : public Object {
 public:
  Component() = default;
  ~Component() override;

  SceneObject& gameObject() const { return *owner_; }
  Transform& transform() const { return owner_->transform(); }
  const std::string& name() const { return owner_->name(); }

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool isActiveAndEnabled() const { return enabled_ && owner_ && owner_->activeInHierarchy() && !IsDestroyed(); }
  // The registered type name ("LevelController"), or the C++ name for unregistered types.
  std::string_view TypeName() const;
  const TypeInfo* typeInfo() const { return type_; }

  template <class T> T* GetComponent() const { return owner_->GetComponent<T>(); }
  template <class T> std::vector<T*> GetComponents() const { return owner_->GetComponents<T>(); }
  template <class T> T* GetComponentInChildren(bool includeInactive = false) const {
    return owner_->GetComponentInChildren<T>(includeInactive);
  }
  template <class T> T* GetComponentInParent() const { return owner_->GetComponentInParent<T>(); }

  // Delayed calls by name. A name may be scheduled more than once; cancelling it cancels all.
  void Invoke(std::string name, float delay, std::function<void()> fn, TimeMode mode = TimeMode::Game);
  void InvokeRepeating(std::string name, float first, float period, std::function<void()> fn,
                       TimeMode mode = TimeMode::Game);
  void CancelInvoke(std::string_view name);
  void CancelInvoke();
  bool IsInvoking(std::string_view name) const;
  bool IsInvoking() const;

  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(RoutineHandle handle);
  void StopAllRoutines();

  // Lifecycle.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  // These two do nothing but tell the world that this type has no per-frame work of that kind,
  // so the world stops calling it; an override never calls them.
  virtual void Update() { emptyCalls_ |= kNoUpdate; }
  virtual void LateUpdate() { emptyCalls_ |= kNoLateUpdate; }
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnCollisionEnter(const Collision&) {}
  virtual void OnTriggerEnter(Collider&) {}
  virtual void OnTriggerExit(Collider&) {}
  virtual void OnApplicationPause(bool paused) {}
  virtual void OnApplicationQuit() {}

  bool awoken() const { return awoken_; }
  bool started() const { return started_; }

 private:
  friend class SceneObject;
  friend class World;
  friend class Scheduler;
  enum : uint8_t { kNoUpdate = 1, kNoLateUpdate = 2 };
  SceneObject* owner_ = nullptr;
  const TypeInfo* type_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enableCalled_ = false;
  bool enlisted_ = false;    // in the world's per-frame call lists
  bool startQueued_ = false;  // waiting in the world's queue of components that may start
  bool ended_ = false;        // its end-of-life calls have been made
  uint8_t emptyCalls_ = 0;   // per-frame calls this type leaves empty, learnt on the first call
  uint32_t attachOrder_ = 0;  // orders the components of one object as they were added
  std::vector<uint32_t> invokeEntries_;
};

}  // namespace eng
