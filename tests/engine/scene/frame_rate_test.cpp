// The frame rate the run report gives: frames over real seconds since the scene started, and the
// slowest frame of the last second, on the engine's clock.
#include <gtest/gtest.h>

#include "engine/scene/frame_rate.h"
#include "engine/time/clock.h"
#include "support/engine_fixture.h"

namespace {

// Feeds the meter frames `delta` seconds apart, as the engine does at each frame's start.
struct Feed {
  eng::FrameRateMeter meter;
  double now = 0;
  void Frames(int n, double delta) {
    for (int i = 0; i < n; ++i) {
      now += delta;
      meter.Frame(now, delta);
    }
  }
};

TEST(FrameRate, AverageCountsFramesOverRealSecondsSinceTheSceneStarted) {
  Feed f;
  f.Frames(1, 1.0 / 60);
  EXPECT_EQ(f.meter.average(), 0) << "nothing timed yet";
  f.Frames(120, 1.0 / 60);
  EXPECT_NEAR(f.meter.average(), 60, 1e-6);
  f.Frames(30, 1.0 / 30);  // a second at 30 frames
  EXPECT_NEAR(f.meter.average(), 150.0 / 3, 1e-6);

  // A new scene: the frame that loaded it (the next delta) is left out, and the count restarts.
  f.meter.SceneChanged();
  f.Frames(1, 0.5);
  f.Frames(60, 1.0 / 60);
  EXPECT_NEAR(f.meter.average(), 60, 1e-6);
}

TEST(FrameRate, SlowestIsTheLongestFrameOfTheLastSecond) {
  Feed f;
  f.Frames(60, 1.0 / 60);
  EXPECT_NEAR(f.meter.slowestMs(), 1000.0 / 60, 1e-6);
  f.Frames(1, 0.05);
  f.Frames(30, 1.0 / 60);
  EXPECT_NEAR(f.meter.slowestMs(), 50, 1e-6) << "half a second later it still counts";
  f.Frames(40, 1.0 / 60);
  EXPECT_NEAR(f.meter.slowestMs(), 1000.0 / 60, 1e-6) << "more than a second later it has gone";
  f.Frames(2000, 1.0 / 60);  // a long run keeps only about a second of frames
  EXPECT_NEAR(f.meter.slowestMs(), 1000.0 / 60, 1e-6);
}

class FrameRateReport : public testing_support::EngineTest {};

TEST_F(FrameRateReport, TheRunReportCarriesTheFrameRateOfTheEnginesClock) {
  auto clock = std::make_unique<eng::FixedClock>(1.0 / 50);
  eng::FixedClock* raw = clock.get();
  engine().SetClock(std::move(clock));
  engine().RunFrames(100);
  raw->SetStep(0.08);
  engine().RunFrames(1);
  raw->SetStep(1.0 / 50);
  engine().RunFrames(10);
  const nlohmann::json fps = engine().BuildReport()["fps"];
  EXPECT_NEAR(fps["average"].get<double>(), 110 / (109 * 0.02 + 0.08), 1e-3);
  EXPECT_NEAR(fps["slowestMs"].get<double>(), 80, 1e-3);
}

}  // namespace
