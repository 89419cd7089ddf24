#pragma once
// Drives the soft mask beside it: a fade-out sweeps the cut-off up to 1 (everything cut away), a
// fade-in back down to 0. While the cut-off is exactly 0 its graphic takes touches. F1 and F2
// (released) start the two fades from the keyboard.
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/ui/soft_mask.h"
#include "game/core/graphic_ignore_raycast.h"

namespace game {

class CutOffFader : public eng::Component {
 public:
  float FadeSpeed = 0.1f;
  bool HardBlend = true;
  bool InTransistion = false;

  void Start() override;
  void Update() override;
  void FadeOut();
  void FadeIn();

 private:
  eng::Routine Sweep(float target);
  eng::Handle<eng::SoftMask> mask_;
  eng::Handle<GraphicIgnoreRaycast> filter_;
  eng::RoutineHandle sweep_;
};

}  // namespace game
