#pragma once
// The "+N" that rises from a collected bomb bonus and fades: hidden until the bonus is taken,
// then every 0.02 s it climbs a little and loses 0.018 of its opacity, and when it has faded its
// holder goes. The holder leaves the bonus when the label shows, so it rises from where the
// bonus was and outlives it.
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace eng {
class Text;
}

namespace game {

class BombsLabelAfterBonusCollectScript : public eng::Component {
 public:
  static constexpr float kStep = 0.02f;
  static constexpr float kFadePerStep = 0.018f;
  static constexpr float kMinRise = 0.15f, kMaxRise = 0.33f;

  eng::Handle<eng::Text> bombsText;
  float speedOfRaising = 0.2f;  // local units a step; drawn at start

  void Start() override;
  void Init(int pBombs);
  int steps() const { return _steps; }

 private:
  void _Step();
  void SetUp();
  bool _set = false;
  int _steps = 0;
};

}  // namespace game
