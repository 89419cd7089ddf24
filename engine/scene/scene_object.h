#pragma once
// A scene object: name, tag, layer, active flag, a transform and an ordered list of components.
// Objects belong to a scene (or to the persistent set that survives scene loads) and are
// created, found and destroyed through the functions below.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/handle.h"
#include "engine/scene/transform.h"

namespace eng {

class Component;
class TypeInfo;

using SceneId = int;
inline constexpr SceneId kPersistentScene = 0;

class SceneObject final : public Object {
 public:
  // Creates an object in the active scene (or in the parent's scene), active, with no components.
  static SceneObject* Create(std::string name = "GameObject", SceneObject* parent = nullptr);
  ~SceneObject() override;

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string_view tag);
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  int layer() const { return layer_; }
  void SetLayer(int layer) { layer_ = layer; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_ && !IsDestroyed(); }
  void SetActive(bool active);

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  SceneObject* parent() const;

  template <class T> T* AddComponent() {
    auto owned = std::make_unique<T>();
    T* raw = owned.get();
    Attach(std::move(owned), nullptr);
    return raw;
  }
  // Through the type registry; null (and a log line) for an unknown name.
  Component* AddComponent(std::string_view typeName);
  Component* AddComponent(std::unique_ptr<Component> component, const TypeInfo* type = nullptr);

  template <class T> T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !IsGone(c.get())) return t;
    return nullptr;
  }
  template <class T> std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !IsGone(c.get())) out.push_back(t);
    return out;
  }
  template <class T> T* GetComponentInChildren(bool includeInactive = false) {
    if (includeInactive || activeInHierarchy())
      if (T* t = GetComponent<T>()) return t;
    for (Transform* c : transform_.children())
      if (T* t = c->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) {
    std::vector<T*> out;
    CollectInChildren(out, includeInactive);
    return out;
  }
  template <class T> T* GetComponentInParent() {
    for (SceneObject* o = this; o; o = o->parent())
      if (T* t = o->GetComponent<T>()) return t;
    return nullptr;
  }
  Component* GetComponentByTypeName(std::string_view typeName) const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  SceneId scene() const { return scene_; }
  uint64_t creationOrder() const { return creationOrder_; }
  Handle<SceneObject> handle() { return Handle<SceneObject>(this); }

  // Every component of this object with a registered method of that name runs it.
  // Returns how many ran; a name nobody has is ignored.
  int SendMessage(std::string_view method);
  int SendMessage(std::string_view method, const std::string& argument);

 private:
  friend class World;
  friend class Transform;
  friend class Component;
  SceneObject(std::string name, SceneId scene, uint64_t order);
  void Attach(std::unique_ptr<Component> component, const TypeInfo* type);
  static bool IsGone(const Component* c);
  void OnParentChanged();
  void RefreshActive(bool parentActive);
  template <class T> void CollectInChildren(std::vector<T*>& out, bool includeInactive) {
    if (includeInactive || activeInHierarchy())
      for (T* t : GetComponents<T>()) out.push_back(t);
    for (Transform* c : transform_.children()) c->gameObject().CollectInChildren(out, includeInactive);
  }

  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  // False while a loader is still building the object: no lifecycle calls until it is whole.
  bool live_ = true;
  bool freeing_ = false;  // collected for freeing at the end of the frame
  SceneId scene_;
  uint64_t creationOrder_;
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
  uint32_t componentsAttached_ = 0;
};

// Destruction is deferred to the end of the frame (or `delay` seconds of game time later);
// handles read empty at once and no more lifecycle calls are made. Children go with their parent.
void Destroy(SceneObject* object, float delay = 0);
void Destroy(Component* component, float delay = 0);
// At once, with OnDisable/OnDestroy, for tools and for tearing a scene down.
void DestroyImmediate(SceneObject* object);
// Moves the object's whole tree into the persistent set.
void DontDestroyOnLoad(SceneObject* object);

// Active objects only, as a player would see them.
SceneObject* FindObject(std::string_view name);
SceneObject* FindWithTag(std::string_view tag);
std::vector<SceneObject*> FindObjectsWithTag(std::string_view tag);

}  // namespace eng
