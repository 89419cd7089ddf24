/*
 * Drives scene objects from creation to release and decides which component call happens when.
 * Once an object is live and active, its components get Awake and OnEnable and are queued for
 * RunStart(), which calls Start and lists them for the per-frame passes. Destroy() only marks and
 * queues; FlushDestroyed() then makes the closing calls, takes the components off the lists and
 * frees the objects. Callbacks may call back in here, so flags are set before the calls they
 * guard, and the per-frame lists are not resized until a pass ends.
 */
#include "engine/scene/world.h"

#include <algorithm>

#include "engine/base/log.h"
#include "engine/scene/engine.h"

namespace eng {

World::~World() { DestroyAll(); }

SceneObject* World::Create(std::string name, SceneId scene, SceneObject* parent, bool live) {
  // A child takes its parent's scene, whatever was passed. The order number below only grows, and
  // the start queue and per-frame lists sort by it.
  if (parent) scene = parent->scene_;
  auto obj = std::unique_ptr<SceneObject>(new SceneObject(std::move(name), scene, nextOrder_++));
  SceneObject* raw = obj.get();
  raw->live_ = live;
  objects_.push_back(std::move(obj));
  if (parent) {
    raw->transform_.parent_ = &parent->transform_;
    parent->transform_.children_.push_back(&raw->transform_);
    raw->activeInHierarchy_ = parent->activeInHierarchy();
  }
  return raw;
}

void World::AwakenComponent(Component& c) {
  // Queued even when Awake has already run: RunStart() drops an entry it cannot start yet, so
  // awakening or enabling has to offer the component again.
  QueueStart(c);
  if (c.awoken_ || c.IsDestroyed()) return;
  c.awoken_ = true;
  c.Awake();
}

void World::EnableComponent(Component& c) {
  QueueStart(c);
  if (c.enableCalled_ || c.IsDestroyed() || !c.enabled_) return;
  c.enableCalled_ = true;
  c.OnEnable();
}

// enableCalled_ pairs the two calls, so a component that never got OnEnable gets no OnDisable
// either.
void World::DisableComponent(Component& c) {
  if (!c.enableCalled_) return;
  c.enableCalled_ = false;
  c.OnDisable();
}

void World::OnBecameActive(SceneObject& o) {
  if (!o.live_ || o.IsDestroyed()) return;
  // Index loop: a callback may add components to this object.
  for (size_t i = 0; i < o.components_.size(); ++i) {
    Component* c = o.components_[i].get();
    AwakenComponent(*c);
    if (!o.activeInHierarchy()) return;  // Awake deactivated its own object
    EnableComponent(*c);
  }
}

void World::OnBecameInactive(SceneObject& o) {
  if (!o.live_) return;
  auto& runner = Engine::Get().routines();
  for (size_t i = 0; i < o.components_.size(); ++i) {
    Component* c = o.components_[i].get();
    DisableComponent(*c);
    // Deactivating an object ends its routines; its delayed calls keep their moments.
    runner.StopAll(c);
  }
}

void World::CollectDoomed(SceneObject& o, std::vector<SceneObject*>& out) {
  if (o.freeing_) return;
  // Serves as a visited mark here and later as the mark by which FlushDestroyed() picks what to
  // free.
  o.freeing_ = true;
  out.push_back(&o);
  for (Transform* c : o.transform_.children_) CollectDoomed(c->gameObject(), out);
}

void World::CollectTree(SceneObject& o, std::vector<SceneObject*>& out) {
  out.push_back(&o);
  for (Transform* c : o.transform_.children_) CollectTree(c->gameObject(), out);
}

void World::Awaken(SceneObject* root) {
  if (!root) return;
  std::vector<SceneObject*> tree;
  CollectTree(*root, tree);
  for (SceneObject* o : tree) o->live_ = true;
  // Handles, because a callback may destroy an object further down the list. One activated by an
  // earlier callback is visited again, but awoken_ and enableCalled_ keep its calls from
  // repeating.
  std::vector<Handle<SceneObject>> handles(tree.begin(), tree.end());
  for (auto& h : handles)
    if (SceneObject* o = h.Get(); o && o->activeInHierarchy()) OnBecameActive(*o);
}

void World::Awaken(const std::vector<SceneObject*>& roots) {
  std::vector<SceneObject*> all;
  for (SceneObject* r : roots) CollectTree(*r, all);
  // Every tree goes live before the first Awake, so that FindObjectOfType() called there can
  // already see active objects of the later trees.
  for (SceneObject* o : all) o->live_ = true;
  std::vector<Handle<SceneObject>> handles(all.begin(), all.end());
  for (auto& h : handles)
    if (SceneObject* o = h.Get(); o && o->activeInHierarchy()) OnBecameActive(*o);
}

void World::QueueStart(Component& c) {
  if (c.started_ || c.startQueued_ || c.IsDestroyed() || !c.owner_) return;
  c.startQueued_ = true;
  StartEntry e{c.owner_->creationOrder_, c.attachOrder_, Handle<Component>(&c)};
  // With the pass at object 5, attach 1, a component at (3, 0) or (5, 1) waits for the next pass,
  // while one at (5, 2) or (8, 0) joins the heap and is still looked at in this one.
  bool behind = startPass_ && (e.object < startPassObject_ || (e.object == startPassObject_ && e.attach <= startPassAttach_));
  if (behind) {
    startNextPass_.push_back(e);
    return;
  }
  startQueue_.push_back(e);
  std::push_heap(startQueue_.begin(), startQueue_.end());
}

void World::RunStart() {
  startPass_ = true;
  while (!startQueue_.empty()) {
    std::pop_heap(startQueue_.begin(), startQueue_.end());
    StartEntry e = startQueue_.back();
    startQueue_.pop_back();
    startPassObject_ = e.object;
    startPassAttach_ = e.attach;
    Component* c = e.component.Get();
    if (!c) continue;
    // Cleared before the checks, so that a component turned away here can be queued again when it
    // is awoken or enabled.
    c->startQueued_ = false;
    const SceneObject* o = c->owner_;
    if (c->started_ || !c->awoken_ || !c->enabled_ || !o->live_ || !o->activeInHierarchy()) continue;
    c->started_ = true;
    // Listed before its Start, which may destroy it at once.
    Enlist(*c);
    c->Start();
  }
  startPass_ = false;
  for (const StartEntry& e : startNextPass_) {
    startQueue_.push_back(e);
    std::push_heap(startQueue_.begin(), startQueue_.end());
  }
  startNextPass_.clear();
}

void World::Enlist(Component& c) {
  if (c.enlisted_) return;
  // Inserting now would shift the entries that CallEach() is indexing.
  if (passDepth_ > 0) {
    enlistAfterPass_.push_back(&c);
    return;
  }
  c.enlisted_ = true;
  if (!(c.emptyCalls_ & Component::kNoUpdate)) Enlist(updates_, c);
  if (!(c.emptyCalls_ & Component::kNoLateUpdate)) Enlist(lateUpdates_, c);
}

void World::Enlist(CallList& list, Component& c) {
  Caller entry{c.owner_->creationOrder_, c.attachOrder_, &c};
  // Keeps the list sorted by object, then attach order, which the binary search in Delist() relies
  // on.
  list.items.insert(std::upper_bound(list.items.begin(), list.items.end(), entry), entry);
}

void World::Delist(Component& c) {
  // One still waiting for the end of a pass must go too, or its pointer would be listed after the
  // component is freed.
  std::erase(enlistAfterPass_, &c);
  if (!c.enlisted_) return;
  c.enlisted_ = false;
  Delist(updates_, c);
  Delist(lateUpdates_, c);
}

void World::Delist(CallList& list, Component& c) {
  Caller key{c.owner_->creationOrder_, c.attachOrder_, &c};
  auto it = std::lower_bound(list.items.begin(), list.items.end(), key);
  if (it == list.items.end() || it->component != &c) return;
  // Within a pass the entry is emptied in place, so that indexes stay put; its order numbers
  // remain and the list stays sorted.
  if (passDepth_ > 0) {
    it->component = nullptr;
    list.holes = true;
  } else {
    list.items.erase(it);
  }
}

void World::Compact(CallList& list) {
  if (!list.holes) return;
  std::erase_if(list.items, [](const Caller& e) { return e.component == nullptr; });
  list.holes = false;
}

void World::CallEach(CallList& list, void (Component::*call)(), uint8_t emptyBit) {
  // Components listed during the pass wait for the next one, as do objects made during it.
  ++passDepth_;
  size_t n = list.items.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = list.items[i].component;
    if (!c) continue;
    const SceneObject* o = c->owner_;
    if (!c->enabled_ || c->IsDestroyed() || !o->live_ || !o->activeInHierarchy()) continue;
    (c->*call)();
    // The entry is emptied if the call destroyed the component there and then.
    if (list.items[i].component == c && (c->emptyCalls_ & emptyBit)) {
      // enlisted_ stays set, since the component may still be in the other list; so Enlist() will
      // not put it back into this one.
      list.items[i].component = nullptr;
      list.holes = true;
    }
  }
  if (--passDepth_ > 0) return;
  Compact(updates_);
  Compact(lateUpdates_);
  std::vector<Component*> later = std::move(enlistAfterPass_);
  enlistAfterPass_.clear();
  for (Component* c : later) Enlist(*c);
}

void World::RunUpdate() { CallEach(updates_, &Component::Update, Component::kNoUpdate); }
void World::RunLateUpdate() { CallEach(lateUpdates_, &Component::LateUpdate, Component::kNoLateUpdate); }

void World::ForEachLiveComponent(const std::function<void(Component&)>& fn) {
  // The object count is fixed here, so objects created by fn are not visited. Components need
  // Awake behind them, but not Start.
  size_t n = objects_.size();
  for (size_t i = 0; i < n; ++i) {
    SceneObject* o = objects_[i].get();
    if (!o->live_ || !o->activeInHierarchy()) continue;
    for (size_t k = 0; k < o->components_.size(); ++k) {
      Component* c = o->components_[k].get();
      if (c->enabled_ && !c->IsDestroyed() && c->awoken_) fn(*c);
    }
  }
}

void World::MarkTreeDestroyed(SceneObject& o) {
  if (o.IsDestroyed()) return;
  o.MarkDestroyed();
  auto& engine = Engine::Get();
  for (auto& c : o.components_) {
    if (!c->IsDestroyed()) {
      engine.scheduler().CancelAll(c.get());
      engine.routines().StopAll(c.get());
      c->MarkDestroyed();
    }
  }
  for (Transform* t : o.transform_.children_) MarkTreeDestroyed(t->gameObject());
}

void World::Destroy(SceneObject* object) {
  if (!object || object->IsDestroyed()) return;
  // Calls that would have gone to the tree end now; the end-of-life calls come at the flush.
  MarkTreeDestroyed(*object);
  doomedObjects_.push_back(object);
}

void World::Destroy(Component* component) {
  if (!component || component->IsDestroyed()) return;
  auto& engine = Engine::Get();
  engine.scheduler().CancelAll(component);
  engine.routines().StopAll(component);
  component->MarkDestroyed();
  doomedComponents_.push_back(component);
}

void World::EndOfLife(Component& c) {
  // A component destroyed on its own and then with its object in the same frame ends once.
  if (c.ended_) return;
  c.ended_ = true;
  if (c.enableCalled_) {
    c.enableCalled_ = false;
    c.OnDisable();
  }
  if (c.awoken_) c.OnDestroy();
}

void World::EndOfLife(SceneObject& o) {
  // Components of objects that never became live never had an Awake, so they get no calls.
  if (!o.live_) return;
  for (size_t i = 0; i < o.components_.size(); ++i) EndOfLife(*o.components_[i]);
}

void World::FlushDestroyed() {
  // A call made from a callback returns at once; the outer loop picks up what was added.
  if (flushing_) return;
  flushing_ = true;
  // OnDestroy may destroy more; keep going until nothing is left.
  while (!doomedObjects_.empty() || !doomedComponents_.empty()) {
    auto comps = std::move(doomedComponents_);
    doomedComponents_.clear();
    for (Component* c : comps) {
      SceneObject* owner = c->owner_;
      EndOfLife(*c);
      // With its object destroyed as well, the component stays in place and is delisted and freed
      // together with that object.
      if (owner && !owner->IsDestroyed()) {
        Delist(*c);
        auto& list = owner->components_;
        list.erase(std::remove_if(list.begin(), list.end(), [&](const std::unique_ptr<Component>& p) { return p.get() == c; }),
                   list.end());
      }
    }
    auto doomed = std::move(doomedObjects_);
    doomedObjects_.clear();
    // A child destroyed before its parent in the same frame is in both trees: collected once.
    std::vector<SceneObject*> all;
    for (SceneObject* o : doomed) CollectDoomed(*o, all);
    // The closing calls for the whole batch come before its objects are delisted or freed, so an
    // OnDestroy can still reach the rest of its tree.
    for (SceneObject* o : all) EndOfLife(*o);
    for (SceneObject* o : all)
      for (auto& c : o->components_) Delist(*c);
    for (SceneObject* o : all) {
      Transform* p = o->transform_.parent_;
      // Only the top of a doomed tree under a surviving parent needs unlinking; links inside the
      // tree vanish with it.
      if (p && !p->gameObject().freeing_) o->transform_.DetachFromParent();
    }
    objects_.erase(std::remove_if(objects_.begin(), objects_.end(),
                                  [](const std::unique_ptr<SceneObject>& p) { return p->freeing_; }),
                   objects_.end());
  }
  flushing_ = false;
}

void World::DestroyImmediate(SceneObject* object) {
  if (!object) return;
  // An object marked through a destroyed parent is not in doomedObjects_ itself; it is left to go
  // with that parent.
  if (!object->IsDestroyed()) Destroy(object);
  else if (std::find(doomedObjects_.begin(), doomedObjects_.end(), object) == doomedObjects_.end()) return;
  bool was = flushing_;
  flushing_ = false;
  FlushDestroyed();
  flushing_ = was;
}

void World::DestroyScene(SceneId scene) {
  // Only roots are picked, for Destroy() takes their children along.
  for (auto& o : objects_)
    if (o->scene_ == scene && !o->transform_.parent_ && !o->IsDestroyed()) Destroy(o.get());
  bool was = flushing_;
  flushing_ = false;
  FlushDestroyed();
  flushing_ = was;
}

void World::DestroyAll() {
  for (auto& o : objects_)
    if (!o->transform_.parent_ && !o->IsDestroyed()) Destroy(o.get());
  flushing_ = false;
  FlushDestroyed();
  objects_.clear();
}

void World::DiscardUnborn(SceneObject* root) {
  if (!root) return;
  std::vector<SceneObject*> tree;
  CollectTree(*root, tree);
  // EndOfLife() skips objects that are not live, so this keeps the whole tree from getting
  // OnDisable or OnDestroy.
  for (SceneObject* o : tree) o->live_ = false;
  Destroy(root);
  bool was = flushing_;
  flushing_ = false;
  FlushDestroyed();
  flushing_ = was;
}

// Unlike Awaken() and DiscardUnborn(), this needs a root that is not null.
void World::MoveToScene(SceneObject* root, SceneId scene) {
  std::vector<SceneObject*> tree;
  CollectTree(*root, tree);
  for (SceneObject* o : tree) o->scene_ = scene;
}

}  // namespace eng
