// Wide screens enlarge scenery: 16:9 as drawn, up to 2:1 by 1.103, wider by 1.33, and a resized
// window scales again from the scale the object started with.
#include <gtest/gtest.h>

#include "engine/scene/scene_object.h"
#include "game/animation/back_scaler.h"
#include "support/engine_fixture.h"

namespace {

class BackScalerTest : public testing_support::EngineTest {
 protected:
  // Only the stored size changes here. The scaler takes it up in a later frame, so a test must run
  // at least one before reading the scale.
  void Screen(int w, int h) {
    engine().screen().width = w;
    engine().screen().height = h;
  }
  eng::SceneObject* Scaled(eng::Vec3 scale) {
    eng::SceneObject* o = eng::SceneObject::Create("back");
    // Set before the component is added, because the scale the object starts with is the base that
    // each factor multiplies.
    o->transform().SetLocalScale(scale);
    o->AddComponent<game::BackScaler>();
    Frames(1);
    return o;
  }
};

TEST_F(BackScalerTest, TheFactorFollowsTheScreenRatio) {
  struct Case {
    int w, h;
    float factor;
  } cases[] = {
      {1280, 720, 1.0f},     // 16:9, 1.777…
      {1920, 1080, 1.0f},
      {1024, 768, 1.0f},     // 4:3
      {1296, 720, 1.103f},   // 1.8, just past 16:9
      {1440, 720, 1.103f},   // 2:1 exactly
      {2340, 1080, 1.33f},   // 19.5:9
      {2560, 1080, 1.33f},   // 21:9
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    Screen(c.w, c.h);
    // Different values for x and y show that each axis keeps its own base; z is multiplied as
    // well.
    eng::SceneObject* o = Scaled({2, 3, 1});
    EXPECT_FLOAT_EQ(o->GetComponent<game::BackScaler>()->appliedFactor(), c.factor);
    EXPECT_FLOAT_EQ(o->transform().localScale().x, 2 * c.factor);
    EXPECT_FLOAT_EQ(o->transform().localScale().y, 3 * c.factor);
    EXPECT_FLOAT_EQ(o->transform().localScale().z, 1 * c.factor);
  }
}

TEST_F(BackScalerTest, AResizeScalesFromTheOriginalScaleNeverOnTopOfTheLast) {
  Screen(2340, 1080);
  eng::SceneObject* o = Scaled({2, 2, 1});
  EXPECT_FLOAT_EQ(o->transform().localScale().x, 2 * 1.33f);

  Screen(1440, 720);
  Frames(1);
  EXPECT_FLOAT_EQ(o->transform().localScale().x, 2 * 1.103f) << "not 2 × 1.33 × 1.103";
  // Coming back from 1.103 has to give 2 × 1.33 = 2.66 again. Setting the same size once more and
  // running three frames must leave it there.
  Screen(2340, 1080);
  Frames(1);
  Screen(2340, 1080);
  Frames(3);
  EXPECT_FLOAT_EQ(o->transform().localScale().x, 2 * 1.33f) << "a frame without a resize changes nothing";
  // At 16:9 the factor is 1, so the starting scale itself has to return.
  Screen(1280, 720);
  Frames(1);
  EXPECT_FLOAT_EQ(o->transform().localScale().x, 2.0f);
  EXPECT_FLOAT_EQ(o->transform().localScale().y, 2.0f);
}

}  // namespace
