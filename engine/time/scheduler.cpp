/*
 * Runs delayed and repeating calls on game time or real time. Schedule fills a slot in a table and
 * pushes an item onto the heap of its clock; Run then takes the due items from both heaps.
 * Cancelling kills only the slot and leaves the heap item behind, to be dropped when it surfaces
 * with an outdated generation. Each component keeps a list of its slot indexes, so that its calls
 * are found without a full scan.
 */
#include "engine/time/scheduler.h"

#include <algorithm>

#include "engine/scene/component.h"

namespace eng {

std::vector<uint32_t>* Scheduler::OwnerList(const Component* owner) const {
  return owner ? &const_cast<Component*>(owner)->invokeEntries_ : nullptr;
}

uint32_t Scheduler::NewEntry() {
  if (!free_.empty()) {
    uint32_t i = free_.back();
    free_.pop_back();
    return i;
  }
  entries_.push_back({});
  return static_cast<uint32_t>(entries_.size() - 1);
}

void Scheduler::Kill(uint32_t index) {
  Entry& e = entries_[index];
  // A second kill must do nothing, or the slot would enter the free list twice and be handed to
  // two calls.
  if (!e.alive) return;
  e.alive = false;
  e.fn = nullptr;
  e.name.clear();
  if (++e.generation == 0) e.generation = 1;
  free_.push_back(index);
  --live_;
}

void Scheduler::Push(uint32_t index) {
  Entry& e = entries_[index];
  auto& heap = e.mode == TimeMode::Game ? gameHeap_ : realHeap_;
  heap.push_back({e.due, seq_++, index, e.generation});
  std::push_heap(heap.begin(), heap.end(), Later{});
}

void Scheduler::Schedule(Component* owner, std::string name, double delay, double period, TimeMode mode, Fn fn) {
  uint32_t i = NewEntry();
  Entry& e = entries_[i];
  e.name = std::move(name);
  e.fn = std::move(fn);
  e.owned = owner != nullptr;
  e.owner = owner ? owner->slot() : SlotId{};
  e.mode = mode;
  e.due = (mode == TimeMode::Game ? gameNow_ : realNow_) + std::max(0.0, delay);
  e.period = period;
  e.alive = true;
  ++live_;
  if (auto* list = OwnerList(owner)) {
    // Drop the owner's dead entries now and then so that its list stays short.
    if (list->size() > 16)
      list->erase(std::remove_if(list->begin(), list->end(),
                                 [&](uint32_t k) { return !entries_[k].alive || entries_[k].owner != e.owner; }),
                  list->end());
    // A reused slot can appear twice in the list. That does no harm, as readers check that it is
    // alive and whose it is.
    list->push_back(i);
  }
  Push(i);
}

void Scheduler::Cancel(const Component* owner, std::string_view name) {
  auto* list = OwnerList(owner);
  if (!list) return;
  for (uint32_t k : *list) {
    Entry& e = entries_[k];
    if (e.alive && e.owner == owner->slot() && e.name == name) Kill(k);
  }
}

void Scheduler::CancelAll(const Component* owner) {
  auto* list = OwnerList(owner);
  if (!list) return;
  for (uint32_t k : *list) {
    Entry& e = entries_[k];
    if (e.alive && e.owner == owner->slot()) Kill(k);
  }
  list->clear();
}

bool Scheduler::IsPending(const Component* owner, std::string_view name) const {
  auto* list = OwnerList(owner);
  if (!list) return false;
  for (uint32_t k : *list) {
    const Entry& e = entries_[k];
    // A one-shot call is no longer pending while it runs, since RunHeap kills it first; a
    // repeating one still is.
    if (e.alive && e.owner == owner->slot() && e.name == name) return true;
  }
  return false;
}

bool Scheduler::IsPendingAny(const Component* owner) const {
  auto* list = OwnerList(owner);
  if (!list) return false;
  for (uint32_t k : *list)
    if (entries_[k].alive && entries_[k].owner == owner->slot()) return true;
  return false;
}

void Scheduler::RunHeap(std::vector<HeapItem>& heap, double now, uint64_t seqLimit) {
  // Items pushed during this run carry seq >= seqLimit; they wait for the next frame.
  std::vector<HeapItem>& deferred = deferred_;
  deferred.clear();
  // A hair of slack: clocks that add up 1/60 s steps land a rounding error short of round moments.
  const double kSlack = 1e-7;
  while (!heap.empty() && heap.front().due <= now + kSlack) {
    std::pop_heap(heap.begin(), heap.end(), Later{});
    HeapItem item = heap.back();
    heap.pop_back();
    Entry* e = &entries_[item.entry];
    if (!e->alive || e->generation != item.generation) continue;
    if (item.seq >= seqLimit) {
      // Putting the item back at once would make the loop find it at the front again without end.
      deferred.push_back(item);
      continue;
    }
    if (e->owned && !ObjectRegistry::Get().Lookup(e->owner)) {
      Kill(item.entry);
      continue;
    }
    uint32_t generation = e->generation;
    bool repeating = e->period > 0;
    // The call may cancel its own entry or grow the table, so the function is moved out and runs
    // from a local.
    Fn fn = std::move(e->fn);
    if (!repeating) Kill(item.entry);
    fn();
    if (repeating) {
      e = &entries_[item.entry];  // the call may have grown the table
      // If the call cancelled itself and its slot was taken again, the new generation keeps the
      // old function from overwriting the newcomer.
      if (e->alive && e->generation == generation) {
        e->fn = std::move(fn);
        // Counting from the due time avoids drift: due 2.0 with period 0.5 gives 2.5 even when run
        // at 2.01. Run at 4.2 instead, it is called once and next falls due just after 4.2.
        e->due += e->period;
        if (e->due <= now) e->due = now + 1e-9;  // a late frame does not fire a burst of catch-up calls
        Push(item.entry);  // a fresh sequence number: not again in this run
      }
    }
  }
  for (auto& d : deferred) {
    heap.push_back(d);
    std::push_heap(heap.begin(), heap.end(), Later{});
  }
}

void Scheduler::SetNow(double gameTime, double realTime) {
  gameNow_ = gameTime;
  realNow_ = realTime;
}

void Scheduler::Run(double gameTime, double realTime) {
  SetNow(gameTime, realTime);
  // One limit serves both heaps, so a real-time call scheduled by a game-time call also waits for
  // the next Run.
  uint64_t limit = seq_;
  RunHeap(gameHeap_, gameTime, limit);
  RunHeap(realHeap_, realTime, limit);
}

void Scheduler::Clear() {
  entries_.clear();
  free_.clear();
  gameHeap_.clear();
  realHeap_.clear();
  live_ = 0;
}

}  // namespace eng
