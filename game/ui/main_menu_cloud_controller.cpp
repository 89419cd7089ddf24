/*
 * Keeps a cloud moving by a chain of tweens: each one's completion puts the cloud back at minX and
 * starts the next with a newly drawn speed. The first crossing starts from where the scene placed
 * the cloud.
 */
#include "game/ui/main_menu_cloud_controller.h"

#include "engine/base/rng.h"
#include "engine/scene/reflection.h"
#include "engine/time/tween.h"

namespace game {

TC_REGISTER_COMPONENT(MainMenuCloudController) {
  t.Field("minX", &MainMenuCloudController::minX).Field("maxX", &MainMenuCloudController::maxX);
}

void MainMenuCloudController::Start() { _MoveCloud(); }

void MainMenuCloudController::_MoveCloud() {
  _speed = eng::Rng::Global().Range(_minSpeed, _maxSpeed);
  eng::Vec3 at = transform().position();
  eng::TweenOptions move;
  move.name = "cloudMovingTween";
  // Half the drawn value: 0.3 to 1.2 become 0.15 to 0.6.
  move.speed = _speed * 0.5f;
  move.ease = eng::Ease::Linear;
  // A handle, as the tween may complete after the cloud is gone.
  eng::Handle<MainMenuCloudController> self(this);
  move.onComplete = [self] {
    MainMenuCloudController* cloud = self.Get();
    if (!cloud) return;
    eng::Vec3 p = cloud->transform().position();
    cloud->transform().SetPosition({cloud->minX, p.y, p.z});
    cloud->_MoveCloud();
  };
  eng::TweenService().MoveTo(&gameObject(), {maxX, at.y, at.z}, move);
}

}  // namespace game
