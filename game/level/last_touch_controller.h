#pragma once
// The marker the cannon leaves where the finger last let go of a counted shot: a ring that grows
// from `minScale` to `maxScale` while it fades from `maxAlpha`, over and over, until the level is
// won (then the running cycle plays out and no new one starts).
#include "engine/base/math.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/time/routine.h"

namespace eng {
class SpriteRenderer;
}

namespace game {

class LastTouchController : public eng::Component {
 public:
  float maxAlpha = 0.5f;
  float minScale = 0.5f;
  float maxScale = 1.5f;
  float speedScale = 0.05f;  // scale added per frame
  float speedAlpha = 0.05f;  // opacity taken per frame
  eng::Handle<eng::SpriteRenderer> sr;
  bool activeTouch = true;  // new cycles start

  float actualScale = 0;
  float actualMaxScale = 0;

  // Fits the scales to the marker's own size and starts cycling.
  void Init();
  // Moves the marker to pos and starts a new cycle.
  void ChangePosition(eng::Vec2 pos);
  // False: the running cycle plays out and none follows; true: cycling goes on.
  void SetActive(bool active);
  // A new cycle from the smallest, most opaque look (only while `activeTouch`).
  void StartAnimation();
  bool isCycling() const { return static_cast<bool>(_routine); }

  void Awake() override;

 private:
  eng::Routine _Cycle();
  void _Show(float alpha, eng::Vec3 scale);
  eng::RoutineHandle _routine;
};

}  // namespace game
