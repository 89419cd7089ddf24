#pragma once
// Rain over a rainy level: the drops under its first child jump every 0.044 s to their places in
// the next of a ring of random tables, spread wider on wide screens; at daybreak they fade out in
// 20 frames and the rain goes.
#include <vector>

#include "engine/base/math.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"


namespace game {

class RainController : public eng::Component {
 public:
  static constexpr float kStepSeconds = 0.044f;
  static constexpr int kLowDeviceFrames = 30;
  static constexpr float kFadePerFrame = 0.05f;

  int maxFrames = 100;  // tables in the ring

  eng::Handle<eng::SceneObject> _firstAnimationChild;
  std::vector<eng::Handle<eng::SceneObject>> parts;    // the drops
  std::vector<std::vector<eng::Vec2>> rainData;       // per table, a place for every drop
  int pointData = 0;                                  // the table shown next

  // How far the drops spread sideways (±) for a screen of that width / height.
  static float SpreadForAspect(float aspect);

  // The level starts its rain ambience.
  void InitRain();
  // Daybreak: the drops fade, then the rain object goes.
  void DisappearRain();
  void Update() override;

 private:
  void _Step();
  bool _disappearing = false;
};

}  // namespace game
