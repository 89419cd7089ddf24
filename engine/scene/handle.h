#pragma once
// Handle<T>: the way one object refers to another across frames. It reads empty once the target
// is destroyed, which is how "does it still exist?" is asked.
#include <type_traits>

#include "engine/scene/object.h"

namespace eng {

template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(std::nullptr_t) {}
  Handle(T* target) {
    if (target && !target->IsDestroyed()) id_ = target->slot();
  }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*> && !std::is_same_v<U, T>>>
  Handle(const Handle<U>& other) : Handle(static_cast<T*>(other.Get())) {}

  T* Get() const { return static_cast<T*>(ObjectRegistry::Get().Lookup(id_)); }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool IsAlive() const { return Get() != nullptr; }
  void Reset() { id_ = {}; }
  SlotId id() const { return id_; }
  // Two handles are equal when they were made from the same object (even after it died).
  bool operator==(const Handle& o) const { return id_ == o.id_; }
  bool operator==(const T* o) const { return Get() == o; }

 private:
  SlotId id_;
};

}  // namespace eng
