#pragma once
// A pressure button: anything that lands in its trigger pushes the cap down and sends
// "ButtonPressedMessage" to each of its targets (presses, stakes, motors, placed cannons). The
// cap stays down at least a second and rises at the first check after the last object left.
#include <vector>

#include "engine/base/math.h"
#include "engine/time/easing.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace eng {
class Collider;
class SoundSource;
}  // namespace eng

namespace game {

class ButtonLevelController : public eng::Component {
 public:
  static constexpr const char* kMessage = "ButtonPressedMessage";
  static constexpr float kFirstCheck = 0.05f;
  static constexpr float kCheckPeriod = 0.35f;
  static constexpr float kMinDownTime = 1;
  static constexpr float kCapMoveTime = 0.5f;

  std::vector<eng::Handle<eng::SceneObject>> objectForButtonMessage;
  eng::Handle<eng::SceneObject> movingpart;  // the cap; its parent is what sinks
  float distance = 0.2f;
  eng::Handle<eng::SoundSource> audioSourceButton;

  eng::Vec3 _initMovingPartPosition;
  eng::Vec3 _endMovingPartPosition;
  bool _isPressed = false;
  bool _canbeUnpressed = false;
  std::vector<eng::Handle<eng::Collider>> _collidersOnTheButton;

  void Start() override;
  void OnTriggerEnter(eng::Collider& other) override;
  void OnTriggerExit(eng::Collider& other) override;

  void _PressButton();
  void _Check();

 private:
  eng::SceneObject* Moving() const;
  // Slides the cap (the moving part) to `to` in local space.
  void _MoveCap(const char* tween, eng::Vec3 to, eng::Ease ease);
  bool IsCap(const eng::Collider& c) const;
  bool _set = false;
  void SetUp();
};

}  // namespace game
