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
  void RunStarted(void (Component::*call)());
  void MarkTreeDestroyed(SceneObject& o);
  void EndOfLife(SceneObject& o);
  void EndOfLife(Component& c);
  void CollectTree(SceneObject& o, std::vector<SceneObject*>& out);

  std::vector<std::unique_ptr<SceneObject>> objects_;
  std::vector<SceneObject*> doomedObjects_;
  std::vector<Component*> doomedComponents_;
  uint64_t nextOrder_ = 1;
  bool flushing_ = false;
};

}  // namespace eng
