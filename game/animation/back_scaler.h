#pragma once
// Enlarges an object on screens wider than 16:9, so that scenery drawn for 16:9 still reaches
// the sides: by 1.103 up to 2:1, by 1.33 beyond. The factor always applies to the scale the
// object started with, so a window resized back and forth never compounds it.
#include "engine/base/math.h"
#include "engine/scene/component.h"

namespace game {

class BackScaler : public eng::Component {
 public:
  static constexpr float kWideFactor = 1.103f;       // above 1.78 and up to 2
  static constexpr float kVeryWideFactor = 1.33f;    // above 2

  // The factor for a screen of that width-to-height ratio.
  static float FactorForAspect(float aspect);

  void Start() override;
  // A resized window changes the ratio; the scale follows from the one the object started with.
  void Update() override;

  float appliedFactor() const { return factor_; }

 private:
  void Apply();
  eng::Vec3 originalScale_{1, 1, 1};
  int width_ = 0, height_ = 0;
  float factor_ = 1;
  bool started_ = false;
};

}  // namespace game
