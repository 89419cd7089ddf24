// The event bus: registration, removal and delivery order, including changes made during a post.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/core/notification_center.h"

namespace {

using game::Callback;
using game::NotificationCenter;

// A listener that writes its name (and the method that ran) to a shared journal.
struct Listener {
  std::string name;
  std::vector<std::string>* journal;
  // Optional hook that lets a case change the bus while a post is being delivered.
  std::function<void()> onA;
  void A(eng::SceneObject*) {
    // Written before the hook runs, so the journal keeps the order of delivery whatever the hook
    // does to the list.
    journal->push_back(name + ".A");
    if (onA) onA();
  }
  void B(eng::SceneObject*) { journal->push_back(name + ".B"); }
};

struct BusCase {
  const char* what;
  // Gets an empty bus and three listeners, and leaves its result in their shared journal.
  std::function<void(NotificationCenter&, Listener&, Listener&, Listener&)> act;
  std::vector<std::string> expected;
};

class BusTable : public ::testing::TestWithParam<BusCase> {};

TEST_P(BusTable, DeliversAsSpecified) {
  // The bus is shared by the whole process, and listeners live on the stack of one test. Without
  // the reset a later post could call a listener that no longer exists.
  NotificationCenter::ResetForTests();
  NotificationCenter& bus = NotificationCenter::getI();
  std::vector<std::string> journal;
  // The three share one journal, so the order of calls across objects can be compared too.
  Listener x{"x", &journal, {}}, y{"y", &journal, {}}, z{"z", &journal, {}};
  GetParam().act(bus, x, y, z);
  EXPECT_EQ(journal, GetParam().expected) << GetParam().what;
}

const BusCase kCases[] = {
    {"a name nobody registered does nothing",
     [](NotificationCenter& bus, Listener&, Listener&, Listener&) { bus.postNotification("NOBODY_NOTIFY", nullptr); },
     {}},
    {"the same pair added twice is one entry, called once, and one remove takes it out",
     [](NotificationCenter& bus, Listener& x, Listener&, Listener&) {
       bus.addCallback("N", Callback::Of(&x, &Listener::A));
       // An entry is known by object and method together, so this second add changes nothing. The
       // first post gives one x.A, and after a single remove the second post gives none.
       bus.addCallback("N", Callback::Of(&x, &Listener::A));
       bus.postNotification("N", nullptr);
       bus.removeCallback("N", Callback::Of(&x, &Listener::A));
       bus.postNotification("N", nullptr);
     },
     {"x.A"}},
    {"two methods of one object are two entries",
     [](NotificationCenter& bus, Listener& x, Listener&, Listener&) {
       bus.addCallback("N", Callback::Of(&x, &Listener::A));
       bus.addCallback("N", Callback::Of(&x, &Listener::B));
       bus.postNotification("N", nullptr);
     },
     {"x.A", "x.B"}},
    {"removing what was never added, or from a name without a list, does nothing",
     [](NotificationCenter& bus, Listener& x, Listener& y, Listener&) {
       bus.removeCallback("EMPTY", Callback::Of(&x, &Listener::A));
       bus.addCallback("N", Callback::Of(&x, &Listener::A));
       // Same method on another object, and on the next line another method of the same object.
       // Neither matches the entry for x.A, which stays.
       bus.removeCallback("N", Callback::Of(&y, &Listener::A));
       bus.removeCallback("N", Callback::Of(&x, &Listener::B));
       bus.postNotification("N", nullptr);
     },
     {"x.A"}},
    {"two objects with the same method are both called, in registration order",
     [](NotificationCenter& bus, Listener& x, Listener& y, Listener&) {
       // y goes in first, so y.A before x.A shows that the order comes from registration.
       bus.addCallback("N", Callback::Of(&y, &Listener::A));
       bus.addCallback("N", Callback::Of(&x, &Listener::A));
       bus.postNotification("N", nullptr);
     },
     {"y.A", "x.A"}},
    {"a handler added during a post is called in that post, after the others",
     [](NotificationCenter& bus, Listener& x, Listener& y, Listener& z) {
       // The hook appends z while x is being called. The delivery goes by the current length of
       // the list, so it still reaches z after y.
       x.onA = [&bus, &z] { bus.addCallback("N", Callback::Of(&z, &Listener::B)); };
       bus.addCallback("N", Callback::Of(&x, &Listener::A));
       bus.addCallback("N", Callback::Of(&y, &Listener::B));
       bus.postNotification("N", nullptr);
     },
     {"x.A", "y.B", "z.B"}},
    {"removing the running handler during a post skips the one right behind it",
     [](NotificationCenter& bus, Listener& x, Listener& y, Listener& z) {
       // The list x, y, z becomes y, z while position 0 is running. The delivery moves on to
       // position 1, which is now z, so y is missed in this post. The second post finds y, z and
       // calls both.
       x.onA = [&bus, &x] { bus.removeCallback("N", Callback::Of(&x, &Listener::A)); };
       bus.addCallback("N", Callback::Of(&x, &Listener::A));
       bus.addCallback("N", Callback::Of(&y, &Listener::B));
       bus.addCallback("N", Callback::Of(&z, &Listener::B));
       bus.postNotification("N", nullptr);
       bus.postNotification("N", nullptr);
     },
     {"x.A", "z.B", "y.B", "z.B"}},
    {"after every listener is removed a post does nothing; adding again works as on first use",
     [](NotificationCenter& bus, Listener& x, Listener& y, Listener&) {
       bus.addCallback("N", Callback::Of(&x, &Listener::A));
       bus.addCallback("N", Callback::Of(&y, &Listener::A));
       bus.removeCallback("N", Callback::Of(&x, &Listener::A));
       bus.removeCallback("N", Callback::Of(&y, &Listener::A));
       // Adds nothing to the journal, so the single y.B expected below comes from the new
       // registration.
       bus.postNotification("N", nullptr);
       bus.addCallback("N", Callback::Of(&y, &Listener::B));
       bus.postNotification("N", nullptr);
     },
     {"y.B"}},
    {"names are compared exactly and case-sensitively",
     [](NotificationCenter& bus, Listener& x, Listener&, Listener&) {
       bus.addCallback("PLAY_GAME_NOTIFY", Callback::Of(&x, &Listener::A));
       // Differs only in case, and the next post only by a trailing space. The one x.A comes from
       // the exact name.
       bus.postNotification("play_game_notify", nullptr);
       bus.postNotification("PLAY_GAME_NOTIFY ", nullptr);
       bus.postNotification("PLAY_GAME_NOTIFY", nullptr);
     },
     {"x.A"}},
    {"clearCallbacks empties every name",
     [](NotificationCenter& bus, Listener& x, Listener& y, Listener&) {
       bus.addCallback("N", Callback::Of(&x, &Listener::A));
       bus.addCallback("M", Callback::Of(&y, &Listener::A));
       // Two names are in use, so clearing just one of them would leave an entry in the journal.
       bus.clearCallbacks();
       bus.postNotification("N", nullptr);
       bus.postNotification("M", nullptr);
     },
     {}},
};

// Tests are numbered by their place in kCases, so a case put in the middle shifts the numbers of
// those behind it.
INSTANTIATE_TEST_SUITE_P(EventBus, BusTable, ::testing::ValuesIn(kCases));

TEST(EventBus, TheSenderReachesTheHandler) {
  NotificationCenter::ResetForTests();
  struct Reader {
    // Starts at a non-null address that is never dereferenced. Finding null afterwards proves both
    // that the handler ran and that the sender was passed on.
    eng::SceneObject* seen = reinterpret_cast<eng::SceneObject*>(1);
    void Read(eng::SceneObject* s) { seen = s; }
  } reader;
  NotificationCenter::getI().addCallback("N", Callback::Of(&reader, &Reader::Read));
  NotificationCenter::getI().postNotification("N", nullptr);
  EXPECT_EQ(reader.seen, nullptr);
}

TEST(EventBus, AFailingHandlerEndsTheDeliveryAndReachesThePoster) {
  NotificationCenter::ResetForTests();
  std::vector<std::string> journal;
  struct Thrower {
    void Throw(eng::SceneObject*) { throw std::runtime_error("handler failed"); }
  } thrower;
  Listener after{"after", &journal, {}};
  auto& bus = NotificationCenter::getI();
  bus.addCallback("N", Callback::Of(&thrower, &Thrower::Throw));
  // Registered behind the throwing handler, so it would be next in line.
  bus.addCallback("N", Callback::Of(&after, &Listener::A));
  EXPECT_THROW(bus.postNotification("N", nullptr), std::runtime_error);
  // The exception leaves the post at the first handler, so the handlers behind it miss this
  // notification.
  EXPECT_TRUE(journal.empty());
}

TEST(EventBus, CountsPostsPerName) {
  NotificationCenter::ResetForTests();
  auto& bus = NotificationCenter::getI();
  // No handler is registered for these names, and the posts are still counted.
  bus.postNotification("A", nullptr);
  bus.postNotification("A", nullptr);
  bus.postNotification("B", nullptr);
  EXPECT_EQ(bus.postCounts().at("A"), 2);
  EXPECT_EQ(bus.postCounts().at("B"), 1);
}

}  // namespace
