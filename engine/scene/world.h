#pragma once
// Owner of every live scene object, in creation order, and the one place that runs their
// lifecycle: activation, start, per-frame calls and the deferred destruction at frame end.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/scene_object.h"

namespace eng {

class World {
 public:
  ~World();

  SceneObject* Create(std::string name, SceneId scene, SceneObject* parent, bool live = true);
  // Makes a tree built by a loader whole: from now on it gets lifecycle calls, starting with
  // Awake and OnEnable of its active objects, parents before children.
  void Awaken(SceneObject* root);
  void Awaken(const std::vector<SceneObject*>& roots);

  void RunStart();
  void RunUpdate();
  void RunLateUpdate();
  void ForEachLiveComponent(const std::function<void(Component&)>& fn);

  void Destroy(SceneObject* object);
  void Destroy(Component* component);
  // Frees what was destroyed this frame, after its OnDisable and OnDestroy.
  void FlushDestroyed();
  void DestroyImmediate(SceneObject* object);
  // Tears down every object of a scene at once (a scene swap).
  void DestroyScene(SceneId scene);
  void DestroyAll();
  // Objects that never became live (a scene that failed to load) go without any calls.
  void DiscardUnborn(SceneObject* root);

  const std::vector<std::unique_ptr<SceneObject>>& objects() const { return objects_; }
  void MoveToScene(SceneObject* root, SceneId scene);

  template <class T> T* FindObjectOfType() const {
    for (auto& o : objects_)
      if (o->activeInHierarchy() && o->live_)
        if (T* t = o->GetComponent<T>()) return t;
    return nullptr;
  }
  template <class T> std::vector<T*> FindObjectsOfType() const {
    std::vector<T*> out;
    for (auto& o : objects_)
      if (o->activeInHierarchy() && o->live_)
        for (T* t : o->GetComponents<T>()) out.push_back(t);
    return out;
  }

  // Lifecycle entry points used by SceneObject and Component.
  void OnBecameActive(SceneObject& o);
  void OnBecameInactive(SceneObject& o);
  void EnableComponent(Component& c);
  void DisableComponent(Component& c);
  void AwakenComponent(Component& c);

 private:
  // Started components with a per-frame call, kept in the order a walk over every object would
  // meet them (objects by creation, then components as added), so that a frame visits only these.
  struct Caller {
    uint64_t object;  // the owner's creation order
    uint32_t attach;  // the component's place among its object's components
    Component* component;
    bool operator<(const Caller& o) const { return object != o.object ? object < o.object : attach < o.attach; }
  };
  struct CallList {
    std::vector<Caller> items;
    bool holes = false;  // entries emptied during a pass, taken out after it
  };
  void CallEach(CallList& list, void (Component::*call)(), uint8_t emptyBit);
  void Enlist(Component& c);
  void Enlist(CallList& list, Component& c);
  void Delist(Component& c);
  void Delist(CallList& list, Component& c);
  void Compact(CallList& list);
  void MarkTreeDestroyed(SceneObject& o);
  void EndOfLife(SceneObject& o);
  void EndOfLife(Component& c);
  void CollectTree(SceneObject& o, std::vector<SceneObject*>& out);
  void CollectDoomed(SceneObject& o, std::vector<SceneObject*>& out);

  std::vector<std::unique_ptr<SceneObject>> objects_;
  std::vector<SceneObject*> doomedObjects_;
  std::vector<Component*> doomedComponents_;
  uint64_t nextOrder_ = 1;
  bool flushing_ = false;
  CallList updates_, lateUpdates_;
  int passDepth_ = 0;
  std::vector<Component*> enlistAfterPass_;
  // Components that may start: one that has not started can become startable only by being
  // awoken or enabled (its object becoming active comes to the same), so those are the only
  // ones Start looks at, in the order a walk over every object would meet them. Queued behind
  // the point a Start pass has reached, they wait for the next pass, as such a walk would leave them.
  struct StartEntry {
    uint64_t object;
    uint32_t attach;
    Handle<Component> component;
    // Reversed, for a heap that gives the earliest first.
    bool operator<(const StartEntry& o) const { return object != o.object ? object > o.object : attach > o.attach; }
  };
  void QueueStart(Component& c);
  std::vector<StartEntry> startQueue_;  // a heap
  std::vector<StartEntry> startNextPass_;
  bool startPass_ = false;
  uint64_t startPassObject_ = 0;
  uint32_t startPassAttach_ = 0;
};

}  // namespace eng
