/*
 * Hands out and recycles the slots behind handles: releasing a slot bumps its generation, so an
 * old SlotId fails Lookup even after the slot is reused.
 */
#include "engine/scene/object.h"

namespace eng {

SlotId ObjectRegistry::Add(Object* object) {
  uint32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = static_cast<uint32_t>(slots_.size());
    slots_.push_back({});
  }
  slots_[index].object = object;
  ++live_;
  return {index, slots_[index].generation};
}

void ObjectRegistry::Release(SlotId id) {
  if (id.generation == 0 || id.index >= slots_.size()) return;
  Slot& s = slots_[id.index];
  if (s.generation != id.generation) return;
  s.object = nullptr;
  // A generation of 4294967295 wraps to 0, which Lookup rejects, so the slot starts again at 1.
  if (++s.generation == 0) s.generation = 1;
  free_.push_back(id.index);
  --live_;
}

Object::Object() { slot_ = ObjectRegistry::Get().Add(this); }

Object::~Object() {
  if (!destroyed_) ObjectRegistry::Get().Release(slot_);
}

void Object::MarkDestroyed() {
  if (destroyed_) return;
  destroyed_ = true;
  ObjectRegistry::Get().Release(slot_);
}

}  // namespace eng
