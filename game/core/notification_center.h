#pragma once
// The game-wide publish/subscribe bus. Menus, panels, the level and the manager talk through it
// by name: a component adds a handler when it starts, removes the same (object, method) pair when
// it is destroyed, and posts a name when something happens. Everything runs on the main thread.
#include <array>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/scene/handle.h"
#include "engine/scene/object.h"

namespace eng {
class SceneObject;
}

namespace game {

// A handler: a target object and one of its methods taking the sender. Two callbacks are equal
// when they name the same target and the same method, so one built afresh removes the one
// registered earlier.
class Callback {
 public:
  using Sender = eng::SceneObject*;

  template <class T>
  static Callback Of(T* target, void (T::*method)(Sender)) {
    Callback c;
    c.target_ = static_cast<const void*>(target);
    c.methodType_ = std::type_index(typeid(method));
    static_assert(sizeof(method) <= sizeof(c.methodBytes_), "member pointer too large");
    std::memcpy(c.methodBytes_.data(), &method, sizeof(method));
    if constexpr (std::is_base_of_v<eng::Object, T>) c.alive_ = eng::Handle<eng::Object>(static_cast<eng::Object*>(target));
    c.call_ = [target, method](Sender s) { (target->*method)(s); };
    return c;
  }

  // A target that is a scene object or component and has been destroyed is not called: a
  // component that forgot to remove its handler must not be reached after its end.
  bool TargetGone() const { return alive_.has_value() && !alive_->IsAlive(); }
  void operator()(Sender sender) const { call_(sender); }
  bool operator==(const Callback& o) const {
    return target_ == o.target_ && methodType_ == o.methodType_ && methodBytes_ == o.methodBytes_;
  }
  const void* target() const { return target_; }

 private:
  Callback() : methodType_(typeid(void)) {}
  const void* target_ = nullptr;
  std::type_index methodType_;
  std::array<unsigned char, 2 * sizeof(void*)> methodBytes_{};
  std::optional<eng::Handle<eng::Object>> alive_;
  std::function<void(Sender)> call_;
};

class NotificationCenter {
 public:
  NotificationCenter();

  // The shared bus.
  static NotificationCenter& getI();
  static NotificationCenter* mgr;

  void addCallback(std::string_view notificationName, const Callback& method_in);
  void removeCallback(std::string_view notificationName, const Callback& method_in);
  // Calls every handler of the name with the sender, in the order they were added. The list is
  // walked by position, its length read again before each step: a handler added meanwhile is
  // called in this same post, one removed before the running one makes the next one skipped.
  void postNotification(std::string_view notificationName, eng::SceneObject* arg);
  void clearCallbacks();

  // How many handlers the name has now (tests, reports).
  size_t handlerCount(std::string_view notificationName) const;
  // How many times each name was posted in this run (the run report).
  const std::map<std::string, int, std::less<>>& postCounts() const { return posted_; }

  // A fresh bus with no handlers and no counts (tests only).
  static void ResetForTests();

 private:
  void PurgeGone(std::vector<Callback>& list);
  std::unordered_map<std::string, std::vector<Callback>> callback_storage;
  std::map<std::string, int, std::less<>> posted_;
  int delivering_ = 0;
};

}  // namespace game
