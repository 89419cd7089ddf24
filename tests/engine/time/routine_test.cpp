/*
 * Runs coroutines on a component, steps the engine frame by frame and checks from logged frame
 * numbers when each wait resumes and what ends a routine early. StartRoutine runs the body at once
 * up to its first wait, and Frames(n) drives the rest. Sixty frames make a second. The log lives
 * in the component, so it must be read before the frame that frees the object.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/scene/component.h"
#include "support/engine_fixture.h"

namespace {

using namespace eng;

class Runner : public Component {
 public:
  std::vector<std::string> log;
  Routine Steps() {
    log.push_back("start " + std::to_string(Time::frameCount()));
    co_await NextFrame();
    log.push_back("next " + std::to_string(Time::frameCount()));
    co_await Seconds(0.5);
    log.push_back("seconds " + std::to_string(Time::frameCount()));
    co_await EndOfFrame();
    log.push_back("end " + std::to_string(Time::frameCount()));
  }
  Routine Child(int n) {
    for (int i = 0; i < n; ++i) co_await NextFrame();
    log.push_back("child done " + std::to_string(Time::frameCount()));
  }
  Routine Parent() {
    co_await Child(3);
    log.push_back("parent after " + std::to_string(Time::frameCount()));
  }
  Routine Forever() {
    for (;;) {
      log.push_back("tick");
      co_await NextFrame();
    }
  }
  Routine RealWait() {
    co_await RealSeconds(0.25);
    log.push_back("real " + std::to_string(Time::frameCount()));
  }
};

class RoutineTest : public testing_support::EngineTest {
 protected:
  Runner* runner() {
    if (!r_) r_ = SceneObject::Create("r")->AddComponent<Runner>();
    return r_;
  }
  Runner* r_ = nullptr;
};

TEST_F(RoutineTest, EachWaitResumesAtItsPlaceInTheFrame) {
  Frames(1);
  runner()->StartRoutine(runner()->Steps());
  Frames(40);
  // The half second counts from frame 2, where it is awaited: 2 + 30 = 32. EndOfFrame then resumes
  // within that same frame.
  EXPECT_EQ(runner()->log, (std::vector<std::string>{"start 1", "next 2", "seconds 32", "end 32"}));
  EXPECT_EQ(engine().routines().activeCount(), 0u);
}

TEST_F(RoutineTest, AwaitingARoutineRunsItToItsEnd) {
  runner()->StartRoutine(runner()->Parent());
  Frames(5);
  // The parent resumes in the very frame its child ends; the hand-over costs no extra frame.
  EXPECT_EQ(runner()->log, (std::vector<std::string>{"child done 3", "parent after 3"}));
}

TEST_F(RoutineTest, StoppedRoutinesAndThoseOfADestroyedComponentNeverResume) {
  RoutineHandle h = runner()->StartRoutine(runner()->Forever());
  Frames(2);
  runner()->StopRoutine(h);
  Frames(2);
  // One tick on starting and one in each of the first two frames; the two frames after the stop
  // add none.
  EXPECT_EQ(runner()->log.size(), 3u);
  runner()->log.clear();
  runner()->StartRoutine(runner()->Forever());
  Runner* r = runner();
  Destroy(&r->gameObject());
  std::vector<std::string> before = r->log;
  Frames(1);  // the object is freed at the end of this frame; its routine must not run in it
  EXPECT_EQ(before, (std::vector<std::string>{"tick"}));
  EXPECT_EQ(engine().routines().activeCount(), 0u);
}

TEST_F(RoutineTest, RealTimeWaitsIgnoreTheTimeScale) {
  Time::SetTimeScale(0);
  runner()->StartRoutine(runner()->RealWait());
  runner()->StartRoutine(runner()->Steps());
  Frames(20);
  // The real wait ends after 15 frames, while Steps stays in Seconds(0.5) because game time stands
  // still.
  EXPECT_EQ(runner()->log, (std::vector<std::string>{"start 0", "next 1", "real 15"}));
}

TEST_F(RoutineTest, DeactivatingTheObjectEndsItsRoutines) {
  runner()->StartRoutine(runner()->Forever());
  runner()->gameObject().SetActive(false);
  runner()->gameObject().SetActive(true);
  Frames(3);
  // The one entry is the tick from StartRoutine; switching the object on again does not revive the
  // routine.
  EXPECT_EQ(runner()->log.size(), 1u);
}

}  // namespace
