/*
 * Keeps a scene object's activity, components and messages in order, and offers the free functions
 * that destroy and find objects through the World. Whether an object is active under its parents
 * is cached in activeInHierarchy_; SetActive and OnParentChanged both refresh it through
 * RefreshActive, which notifies the World and then descends to the children. All the ways to add a
 * component end in Attach, which fills in its links before any lifecycle call.
 */
#include "engine/scene/scene_object.h"

#include <typeinfo>

#include "engine/base/log.h"
#include "engine/scene/component.h"
#include "engine/scene/engine.h"
#include "engine/scene/reflection.h"

namespace eng {

SceneObject::SceneObject(std::string name, SceneId scene, uint64_t order)
    : name_(std::move(name)), scene_(scene), creationOrder_(order), transform_(*this) {}

SceneObject::~SceneObject() {
  // Components go first, while their object is still whole.
  components_.clear();
}

SceneObject* SceneObject::Create(std::string name, SceneObject* parent) {
  Engine& e = Engine::Get();
  return e.world().Create(std::move(name), e.scenes().activeSceneId(), parent, true);
}

SceneObject* SceneObject::parent() const {
  return transform_.parent_ ? &transform_.parent_->gameObject() : nullptr;
}

// An unregistered tag only causes a warning; it is still stored and can be searched for.
void SceneObject::SetTag(std::string_view tag) {
  if (!Engine::Get().project().HasTag(tag)) Log::Warn("object \"", name_, "\": tag \"", tag, "\" is not a registered tag");
  tag_ = std::string(tag);
}

// Defined here because the header only forward-declares Component, while its templates need this
// check.
bool SceneObject::IsGone(const Component* c) { return c->IsDestroyed(); }

void SceneObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  // An object without a parent counts as being under an active one.
  RefreshActive(parent() ? parent()->activeInHierarchy_ : true);
}

void SceneObject::RefreshActive(bool parentActive) {
  bool now = activeSelf_ && parentActive;
  if (now != activeInHierarchy_) {
    // Stored before the World is told, so callbacks already read the new state. A destroyed object
    // still updates the flag but triggers no callbacks.
    activeInHierarchy_ = now;
    if (!IsDestroyed()) {
      World& w = Engine::Get().world();
      if (now) w.OnBecameActive(*this);
      else w.OnBecameInactive(*this);
    }
  }
  // A copy: callbacks may re-parent children.
  std::vector<Transform*> kids = transform_.children_;
  // A child that a callback moved elsewhere is skipped, as this object no longer decides its
  // state. The field is passed rather than `now`, so if a callback switched this object off again,
  // the children get the latest value.
  for (Transform* c : kids)
    if (c->parent_ == &transform_) c->gameObject().RefreshActive(activeInHierarchy_);
}

void SceneObject::OnParentChanged() {
  SceneObject* p = parent();
  // An object moved to the top level keeps the scene it had.
  if (p) scene_ = p->scene_;
  RefreshActive(p ? p->activeInHierarchy_ : true);
}

void SceneObject::Attach(std::unique_ptr<Component> component, const TypeInfo* type) {
  Component* c = component.get();
  c->owner_ = this;
  c->attachOrder_ = ++componentsAttached_;
  // The typed AddComponent passes null, so the type is looked up by the component's dynamic class.
  // It can stay null for an unregistered class, hence the typeInfo() checks below.
  c->type_ = type ? type : TypeRegistry::Get().Find(std::type_index(typeid(*c)));
  components_.push_back(std::move(component));
  if (live_ && activeInHierarchy()) {
    World& w = Engine::Get().world();
    w.AwakenComponent(*c);
    // Checked again because Awake may have deactivated or destroyed this object.
    if (activeInHierarchy()) w.EnableComponent(*c);
  }
}

Component* SceneObject::AddComponent(std::unique_ptr<Component> component, const TypeInfo* type) {
  Component* raw = component.get();
  Attach(std::move(component), type);
  return raw;
}

Component* SceneObject::AddComponent(std::string_view typeName) {
  const TypeInfo* type = TypeRegistry::Get().Find(typeName);
  if (!type || !type->creatable()) {
    Log::Error("object \"", name_, "\": unknown component type \"", typeName, "\"");
    return nullptr;
  }
  return AddComponent(type->Create(), type);
}

Component* SceneObject::GetComponentByTypeName(std::string_view typeName) const {
  const TypeInfo* wanted = TypeRegistry::Get().Find(typeName);
  for (auto& c : components_) {
    if (c->IsDestroyed()) continue;
    if (c->TypeName() == typeName) return c.get();
    // Also accepts a derived type, so a derived component attached earlier wins over an exact
    // match attached later. With an unregistered name only the exact comparison above can match.
    if (wanted && c->typeInfo() && c->typeInfo()->IsA(*wanted)) return c.get();
  }
  return nullptr;
}

int SceneObject::SendMessage(std::string_view method) {
  int ran = 0;
  // Goes by index and rereads the size, since a called method may add components and reallocate
  // the vector. Those added on the way get the message too.
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i].get();
    if (c->IsDestroyed() || !c->typeInfo()) continue;
    if (const MethodInfo* m = c->typeInfo()->FindMethod(method)) {
      m->call(*c);
      ++ran;
    }
  }
  return ran;
}

int SceneObject::SendMessage(std::string_view method, const std::string& argument) {
  int ran = 0;
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i].get();
    if (c->IsDestroyed() || !c->typeInfo()) continue;
    if (const MethodInfo* m = c->typeInfo()->FindMethod(method)) {
      // A method without a text form runs without the argument and still counts.
      if (m->callText) m->callText(*c, argument);
      else m->call(*c);
      ++ran;
    }
  }
  return ran;
}

void Destroy(SceneObject* object, float delay) {
  if (!object) return;
  if (delay > 0) {
    // A handle rather than the raw pointer, since the object may be gone before the delay ends;
    // the callback then does nothing.
    Handle<SceneObject> h(object);
    Engine::Get().scheduler().Schedule(nullptr, "Destroy", delay, 0, TimeMode::Game, [h] {
      if (SceneObject* o = h.Get()) Engine::Get().world().Destroy(o);
    });
    return;
  }
  Engine::Get().world().Destroy(object);
}

void Destroy(Component* component, float delay) {
  if (!component) return;
  if (delay > 0) {
    Handle<Component> h(component);
    Engine::Get().scheduler().Schedule(nullptr, "Destroy", delay, 0, TimeMode::Game, [h] {
      if (Component* c = h.Get()) Engine::Get().world().Destroy(c);
    });
    return;
  }
  Engine::Get().world().Destroy(component);
}

void DestroyImmediate(SceneObject* object) { Engine::Get().world().DestroyImmediate(object); }

void DontDestroyOnLoad(SceneObject* object) {
  if (!object) return;
  // Starts at the root because children are destroyed with their parent, so moving a child alone
  // would not keep it.
  Engine::Get().world().MoveToScene(&object->transform().root().gameObject(), kPersistentScene);
}

namespace {
template <class Pred>
SceneObject* FindFirst(Pred pred) {
  for (auto& o : Engine::Get().world().objects())
    if (o->activeInHierarchy() && pred(*o)) return o.get();
  return nullptr;
}
}  // namespace

SceneObject* FindObject(std::string_view name) {
  // "a/b" finds child b of an object named a.
  size_t slash = name.find('/');
  if (slash == std::string_view::npos) return FindFirst([&](SceneObject& o) { return o.name() == name; });
  // Splits at the first slash only: "a/b/c" gives head "a" and rest "b/c", which Transform::Find
  // resolves below a.
  std::string_view head = name.substr(0, slash), rest = name.substr(slash + 1);
  // Goes on past an "a" that lacks a matching active child, so a second object of that name still
  // gets its turn.
  for (auto& o : Engine::Get().world().objects()) {
    if (!o->activeInHierarchy() || o->name() != head) continue;
    if (Transform* t = o->transform().Find(rest); t && t->gameObject().activeInHierarchy()) return &t->gameObject();
  }
  return nullptr;
}

SceneObject* FindWithTag(std::string_view tag) {
  return FindFirst([&](SceneObject& o) { return o.tag() == tag; });
}

std::vector<SceneObject*> FindObjectsWithTag(std::string_view tag) {
  std::vector<SceneObject*> out;
  for (auto& o : Engine::Get().world().objects())
    if (o->activeInHierarchy() && o->tag() == tag) out.push_back(o.get());
  return out;
}

}  // namespace eng
