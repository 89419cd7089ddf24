#pragma once
// The base of everything a handle can point at (scene objects and components), and the slot
// table behind handles. A slot's generation changes when its object is destroyed, so every
// handle to it reads empty from that moment, even while the memory lives to the end of the frame.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace eng {

class Object;

struct SlotId {
  uint32_t index = 0;
  uint32_t generation = 0;  // 0 never names a live object
  constexpr bool operator==(const SlotId&) const = default;
};

class ObjectRegistry {
 public:
  // Inline: every handle read goes through here.
  static ObjectRegistry& Get() {
    static ObjectRegistry registry;
    return registry;
  }
  SlotId Add(Object* object);
  void Release(SlotId id);
  Object* Lookup(SlotId id) const {
    if (id.generation == 0 || id.index >= slots_.size()) return nullptr;
    const Slot& s = slots_[id.index];
    return s.generation == id.generation ? s.object : nullptr;
  }
  size_t LiveCount() const { return live_; }

 private:
  struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
  };
  std::vector<Slot> slots_;
  std::vector<uint32_t> free_;
  size_t live_ = 0;
};

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  SlotId slot() const { return slot_; }
  // A number unique among live objects, stable for the object's life.
  uint64_t InstanceId() const { return (static_cast<uint64_t>(slot_.generation) << 32) | slot_.index; }
  // True from the moment Destroy is called, before the memory is freed at the end of the frame.
  bool IsDestroyed() const { return destroyed_; }

 protected:
  // Marks the object destroyed and empties its handles at once.
  void MarkDestroyed();

 private:
  SlotId slot_;
  bool destroyed_ = false;
};

}  // namespace eng
