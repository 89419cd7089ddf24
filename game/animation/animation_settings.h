#pragma once
// What clips and sprite parts read of the game-wide manager: the blood colour and the device
// class. Read without creating the manager, so that clips work in tools and in tests that have
// none; before the manager exists the blood colour is the no-blood green and the device is not low.
#include "engine/base/math.h"

namespace game {

struct AnimationSettings {
  static eng::Color BloodColor();
  static bool IsLowDevice();
};

}  // namespace game
