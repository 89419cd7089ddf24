#include "game/core/notification_center.h"

#include <algorithm>

namespace game {

namespace {
std::unique_ptr<NotificationCenter>& Owned() {
  static std::unique_ptr<NotificationCenter> owned;
  return owned;
}
}  // namespace

NotificationCenter* NotificationCenter::mgr = nullptr;

// The most recently constructed bus is the shared one.
NotificationCenter::NotificationCenter() { mgr = this; }

NotificationCenter& NotificationCenter::getI() {
  if (!mgr) Owned() = std::make_unique<NotificationCenter>();
  return *mgr;
}

void NotificationCenter::ResetForTests() {
  mgr = nullptr;
  Owned() = std::make_unique<NotificationCenter>();
}

void NotificationCenter::PurgeGone(std::vector<Callback>& list) {
  // Only between deliveries: a walk in progress relies on positions staying put.
  if (delivering_ > 0) return;
  std::erase_if(list, [](const Callback& c) { return c.TargetGone(); });
}

void NotificationCenter::addCallback(std::string_view notificationName, const Callback& method_in) {
  auto& list = callback_storage[std::string(notificationName)];
  PurgeGone(list);
  if (std::find(list.begin(), list.end(), method_in) != list.end()) return;
  list.push_back(method_in);
}

void NotificationCenter::removeCallback(std::string_view notificationName, const Callback& method_in) {
  auto it = callback_storage.find(std::string(notificationName));
  if (it == callback_storage.end()) return;
  auto& list = it->second;
  auto pos = std::find(list.begin(), list.end(), method_in);
  if (pos != list.end()) list.erase(pos);
}

void NotificationCenter::postNotification(std::string_view notificationName, eng::SceneObject* arg) {
  std::string name(notificationName);
  ++posted_[name];
  auto it = callback_storage.find(name);
  if (it == callback_storage.end()) return;
  // The map's node stays put while handlers add other names, so the list reference holds.
  std::vector<Callback>& list = it->second;
  struct Depth {
    int& d;
    explicit Depth(int& x) : d(x) { ++d; }
    ~Depth() { --d; }
  } depth(delivering_);
  for (size_t i = 0; i < list.size(); ++i) {
    // A copy: the handler may add to or remove from this very list.
    Callback handler = list[i];
    if (handler.TargetGone()) continue;
    handler(arg);
  }
}

void NotificationCenter::clearCallbacks() {
  if (delivering_ > 0) {
    // Emptying the lists keeps the nodes a running walk refers to.
    for (auto& [name, list] : callback_storage) list.clear();
    return;
  }
  callback_storage.clear();
}

size_t NotificationCenter::handlerCount(std::string_view notificationName) const {
  auto it = callback_storage.find(std::string(notificationName));
  return it == callback_storage.end() ? 0 : it->second.size();
}

}  // namespace game
