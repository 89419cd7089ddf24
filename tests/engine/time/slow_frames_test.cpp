// Slow and stalled frames in a window: the world (game time, physics steps) and an input script
// must keep together, so that a script lands at the same moments of the game as headless and
// bodies move at the pace of the clips and delayed calls.
#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/time/clock.h"
#include "support/engine_fixture.h"

namespace {

using namespace eng;

class SlowFrames : public testing_support::EngineTest {
 protected:
  FixedClock* UseClock() {
    auto clock = std::make_unique<FixedClock>();
    FixedClock* raw = clock.get();
    engine().SetClock(std::move(clock));
    return raw;
  }
};

// Counts the fixed steps and the time they cover.
class StepCounter final : public EngineSystem {
 public:
  void FixedStep(float dt) override {
    ++steps;
    seconds += dt;
  }
  int steps = 0;
  double seconds = 0;
};

TEST_F(SlowFrames, AScriptedPressLandsAtTheSameGameTimeHoweverLongTheLoadFrameTook) {
  // The moment of game time at which a key pressed at 0.5 s in the script is seen, when the
  // second frame (a scene load, say) takes `stall` seconds of real time.
  auto pressSeenAt = [this](double stall) {
    StartEngine({});
    FixedClock* clock = UseClock();
    engine().AddInputSource(ScriptedInput::FromJson(
        nlohmann::json::parse(R"([{"t": 0.5, "type": "key", "key": "Space", "action": "press"}])"), "script"));
    Frames(1);
    clock->SetStep(stall);
    Frames(1);
    clock->SetStep(1.0 / 60);
    for (int i = 0; i < 600; ++i) {
      Frames(1);
      if (Input::GetKeyDown(Key::Space)) return engine().time().time;
    }
    return -1.0;
  };
  const double headless = pressSeenAt(1.0 / 60);
  ASSERT_GT(headless, 0.49);
  for (double stall : {0.1, 0.4, 0.9, 3.0}) EXPECT_NEAR(pressSeenAt(stall), headless, 1.0 / 60 + 1e-6) << "stall " << stall;
}

TEST_F(SlowFrames, PlayTimeCountsEachFrameAtMostAsLongAsTheWorldDoesAndIgnoresTheTimeScale) {
  FixedClock* clock = UseClock();
  clock->SetStep(0.05);
  Frames(2);
  clock->SetStep(2.0);
  Frames(1);
  Time::SetTimeScale(0);  // paused: the world stops, play goes on (a script can still resume)
  clock->SetStep(0.05);
  Frames(2);
  EXPECT_NEAR(engine().time().playTime, 0.05 * 4 + TimeState::kMaxDeltaTime, 1e-6);
  EXPECT_NEAR(engine().time().realtime, 0.05 * 4 + 2.0, 1e-6);
  EXPECT_NEAR(engine().time().time, 0.05 * 2 + TimeState::kMaxDeltaTime, 1e-6);
}

TEST_F(SlowFrames, PhysicsStepsKeepUpWithGameTimeOnSlowFrames) {
  FixedClock* clock = UseClock();
  auto& counter = engine().AddSystem(std::make_unique<StepCounter>());
  // 11 frames a second, and frames stalled for seconds: each counts up to the cap.
  for (double frame : {1.0 / 11, 0.095, 1.5}) {
    clock->SetStep(frame);
    const double before = engine().time().time;
    const double stepped = counter.seconds;
    Frames(30);
    const double gameTime = engine().time().time - before;
    EXPECT_NEAR(counter.seconds - stepped, gameTime, TimeState::kFixedDeltaTime + 1e-4) << "frames of " << frame << " s";
  }
  EXPECT_EQ(counter.steps, static_cast<int>(counter.seconds * 60 + 0.5));
}

}  // namespace
