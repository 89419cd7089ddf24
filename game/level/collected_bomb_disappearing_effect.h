#pragma once
// The small cloud a bomb bonus leaves in when it fades away uncollected: hidden until asked, then
// its "onlyOneAnimation" plays once and the given action runs at its end.
#include <functional>

#include "game/animation/movie_clip_base.h"

namespace game {

class CollectedBombDisappearingEffect : public MovieClipBase {
 public:
  static constexpr const char* kSequence = "onlyOneAnimation";

  void Start() override;
  void Effect(std::function<void()> pAction);

 private:
  void SetUp();
  bool _set = false;
};

}  // namespace game
