#pragma once
// The tutorial's hands, shown one after another: each hand points at a spot to tap; when it has
// been tapped (a cannon tutorial fires there) or its brick or blob has been tapped away (an
// eliminator tutorial), the next hand comes after a pause.
#include <vector>

#include "engine/base/math.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace game {

class TutorialHandController;

class HandsTutorialController : public eng::Component {
 public:
  std::vector<eng::Handle<TutorialHandController>> _hands;  // in order
  float delayBetweenHands = 3;
  int _currentHand = 0;

  void Start() override;
  // A cannon hand was tapped: fire at pos, then the next hand.
  void CurrentHandExposed(eng::Vec3 pos, eng::Vec3 posVisual);
  // An eliminator hand's brick or blob was tapped away.
  void EliminatorHandExposed();

 private:
  void _NextHand();
  void _ShowCurrentHand();
};

}  // namespace game
