#include "game/boss/meteor_controller.h"

#include "engine/render/camera.h"
#include "engine/scene/reflection.h"
#include "engine/time/tween.h"

namespace game {

TC_REGISTER_COMPONENT_BASE(MeteorController, MovieClipBase) {
  t.Field("corePosition", &MeteorController::corePosition).Field("tailPosition", &MeteorController::tailPosition);
}

void MeteorController::InitMeteorit(float speedFlying, float frameDelay, eng::Vec3 startPosition, eng::Vec3 endPosition) {
  InitMovieClipBase(kMeteorOrder, true);
  _camera = eng::Handle<eng::Camera>(eng::Camera::main());
  transform().SetPosition(startPosition);
  if (AnimationMovieClipController* clip = GetAnimationOfMovieClip())
    clip->PlayAnimation(kSequence, nullptr, false, true, 0, frameDelay);
  eng::TweenOptions o;
  o.name = kFlyingTween;
  o.speed = speedFlying;
  o.ease = eng::Ease::Linear;
  eng::Handle<MeteorController> self(this);
  o.onComplete = [self] {
    if (MeteorController* m = self.Get()) m->DestroyMovieClip();
  };
  eng::TweenService().MoveTo(&gameObject(), endPosition, std::move(o));
  Update();
}

bool MeteorController::InView(const eng::Camera& camera, const eng::SceneObject* point) {
  if (!point) return false;
  eng::Vec2 v = camera.WorldToViewport(point->transform().position().xy());
  return v.x > 0 && v.x < 1 && v.y > 0 && v.y < 1;
}

void MeteorController::Update() {
  eng::SceneObject* picture = GetMainChild();
  eng::Camera* camera = _camera.Get();
  if (!picture || !camera) return;
  bool shown = InView(*camera, corePosition.Get()) || InView(*camera, tailPosition.Get());
  if (picture->activeSelf() != shown) picture->SetActive(shown);
}

bool MeteorController::pictureShown() const {
  eng::SceneObject* picture = GetMainChild();
  return picture && picture->activeSelf();
}

}  // namespace game
