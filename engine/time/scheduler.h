#pragma once
// Delayed and repeating calls by name, on game time or real time. Calls live in a heap ordered by
// their moment, so thousands of pending calls cost nothing on frames where none is due.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/handle.h"
#include "engine/time/time.h"

namespace eng {

class Component;

class Scheduler {
 public:
  using Fn = std::function<void()>;

  // `owner` may be null for engine-level timers; an owned call dies with its owner.
  // A period of 0 or less makes a one-shot call.
  void Schedule(Component* owner, std::string name, double delay, double period, TimeMode mode, Fn fn);
  void Cancel(const Component* owner, std::string_view name);
  void CancelAll(const Component* owner);
  bool IsPending(const Component* owner, std::string_view name) const;
  bool IsPendingAny(const Component* owner) const;

  // Runs every call whose moment has come, in the order of their moments (ties: the order they
  // were scheduled). A call scheduled while this runs waits for the next frame at the earliest.
  void Run(double gameTime, double realTime);
  // The clocks that new delays count from; the engine sets them at the start of every frame.
  void SetNow(double gameTime, double realTime);
  size_t pendingCount() const { return live_; }
  void Clear();

 private:
  struct Entry {
    std::string name;
    Fn fn;
    SlotId owner;  // generation 0: no owner
    double due = 0;
    double period = 0;
    uint32_t generation = 1;
    TimeMode mode = TimeMode::Game;
    bool alive = false;
    bool owned = false;
  };
  struct HeapItem {
    double due;
    uint64_t seq;
    uint32_t entry;
    uint32_t generation;
  };
  struct Later {
    bool operator()(const HeapItem& a, const HeapItem& b) const {
      return a.due != b.due ? a.due > b.due : a.seq > b.seq;
    }
  };

  uint32_t NewEntry();
  void Kill(uint32_t index);
  void Push(uint32_t index);
  void RunHeap(std::vector<HeapItem>& heap, double now, uint64_t seqLimit);
  std::vector<uint32_t>* OwnerList(const Component* owner) const;

  std::vector<Entry> entries_;
  std::vector<uint32_t> free_;
  std::vector<HeapItem> gameHeap_, realHeap_;
  std::vector<HeapItem> deferred_;  // kept between runs, so that a late repeating call costs no allocation
  uint64_t seq_ = 0;
  size_t live_ = 0;
  double gameNow_ = 0, realNow_ = 0;
};

}  // namespace eng
