/*
 * Schedules named calls on a component, steps frames of 1/60 s and checks which callbacks ran and
 * when. Even a call with no delay waits for a frame to run it. Calls are found again by their
 * name, so cancelling needs no handle. The callbacks capture test variables by reference, so these
 * must outlive the frames that run them.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/scene/component.h"
#include "support/engine_fixture.h"

namespace {

using namespace eng;

class Host : public Component {};

class SchedulerTest : public testing_support::EngineTest {
 protected:
  Host* host() {
    if (!host_) host_ = SceneObject::Create("host")->AddComponent<Host>();
    return host_;
  }
  Host* host_ = nullptr;
  std::vector<std::string> log;
};

TEST_F(SchedulerTest, CallsRunAtTheirMomentInDueOrderAndCancelByName) {
  host()->Invoke("late", 0.5f, [&] { log.push_back("late"); });
  host()->Invoke("early", 0.25f, [&] { log.push_back("early"); });
  host()->Invoke("gone", 0.3f, [&] { log.push_back("gone"); });
  host()->Invoke("gone", 0.4f, [&] { log.push_back("gone2"); });
  EXPECT_TRUE(host()->IsInvoking("gone"));
  // One cancel removes both calls of that name. They would have run near frames 18 and 24, within
  // the 35 frames stepped below.
  host()->CancelInvoke("gone");
  EXPECT_FALSE(host()->IsInvoking("gone"));
  Frames(14);
  EXPECT_TRUE(log.empty());
  Frames(1);  // 15 frames = 0.25 s
  EXPECT_EQ(log, (std::vector<std::string>{"early"}));
  Frames(20);
  EXPECT_EQ(log, (std::vector<std::string>{"early", "late"}));
  EXPECT_FALSE(host()->IsInvoking());
}

TEST_F(SchedulerTest, TimeScaleZeroStopsGameTimeCallsButNotRealTimeOnes) {
  host()->Invoke("game", 0.1f, [&] { log.push_back("game"); });
  host()->Invoke("real", 0.1f, [&] { log.push_back("real"); }, TimeMode::Real);
  Time::SetTimeScale(0);
  Frames(30);
  EXPECT_EQ(log, (std::vector<std::string>{"real"}));
  Time::SetTimeScale(1);
  // 0.1 s is 6 frames, and the seventh leaves room for rounding.
  Frames(7);
  EXPECT_EQ(log, (std::vector<std::string>{"real", "game"}));
}

TEST_F(SchedulerTest, RepeatingCallKeepsItsPeriodUntilCancelled) {
  std::vector<long> frames;
  host()->InvokeRepeating("tick", 0, 0.5f, [&] { frames.push_back(Time::frameCount()); });
  // Due times keep to the schedule, 0.5 s and 1.0 s. Counting each period from the previous run
  // would give frames 31 and 61 instead.
  Frames(61);
  // First at once (frame 1), then every half second of game time.
  EXPECT_EQ(frames, (std::vector<long>{1, 30, 60}));
  host()->CancelInvoke("tick");
  Frames(60);
  EXPECT_EQ(frames.size(), 3u);
}

TEST_F(SchedulerTest, ACallScheduledInsideACallRunsOnALaterFrame) {
  long inner = 0;
  host()->Invoke("outer", 0, [&] {
    host()->Invoke("inner", 0, [&] { inner = Time::frameCount(); });
  });
  Frames(1);
  EXPECT_EQ(inner, 0);
  Frames(1);
  EXPECT_EQ(inner, 2);
}

TEST_F(SchedulerTest, CallsDieWithTheirComponent) {
  host()->Invoke("x", 0.1f, [&] { log.push_back("x"); });
  Destroy(host());
  Frames(20);
  EXPECT_TRUE(log.empty());
  // The call is gone from the queue, not merely skipped when due.
  EXPECT_EQ(engine().scheduler().pendingCount(), 0u);
}

TEST_F(SchedulerTest, ARepeatingCallMayCancelItself) {
  int n = 0;
  host()->InvokeRepeating("self", 0, 0.1f, [&] {
    // The cancel arrives while the call itself is running, so the scheduler must cope with losing
    // the entry it is working on.
    if (++n == 2) host()->CancelInvoke("self");
  });
  Frames(60);
  EXPECT_EQ(n, 2);
}

}  // namespace
