#pragma once
// On a scroll bar: the soft mask's cut-off follows the bar's value.
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/ui/soft_mask.h"

namespace game {

class CutOffSlider : public eng::Component {
 public:
  eng::Handle<eng::SoftMask> SoftMask;

  void Start() override;
  void OnDestroy() override;

 private:
  int listener_ = 0;
};

}  // namespace game
