#pragma once
// One meteor: a looping clip that streaks at a steady speed from its start to its end and is
// gone on arrival. Its picture shows only while its head or its tail is inside the camera's
// view; out of sight it keeps flying, unseen.
#include "engine/base/math.h"
#include "engine/scene/handle.h"
#include "game/animation/movie_clip_base.h"

namespace eng {
class Camera;
}

namespace game {

class MeteorController : public MovieClipBase {
 public:
  static constexpr const char* kSequence = "onlyOneAnimation";
  static constexpr const char* kFlyingTween = "meteoritFlyingTween";
  // Behind the landscape (drawn from -200), in front of the sky.
  static constexpr int kMeteorOrder = -260;

  // ---- Set in the scene ---------------------------------------------------------------------
  eng::Handle<eng::SceneObject> corePosition;  // the head
  eng::Handle<eng::SceneObject> tailPosition;

  MeteorController() { delayBetweenFrames = 0.03f; }

  void InitMeteorit(float speedFlying, float frameDelay, eng::Vec3 startPosition, eng::Vec3 endPosition);
  // Whether its picture is on now.
  bool pictureShown() const;

  void Start() override {}
  void Update() override;

 private:
  static bool InView(const eng::Camera& camera, const eng::SceneObject* point);
  eng::Handle<eng::Camera> _camera;
};

}  // namespace game
