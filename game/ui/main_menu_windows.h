#pragma once
// A window of the castle on the main menu that now and then lights up: the light catches,
// flickers a few times and goes out again, then the window waits dark for the next time.
#include <string>

#include "game/animation/movie_clip_base.h"

namespace game {

class MainMenuWindows : public MovieClipBase {
 public:
  std::string StartAnimationName = "start";
  std::string CycleAnimationName = "cycle";
  std::string EndAnimationName = "end";

  // Flicker cycles of the next lighting.
  int cycles() const { return _cycles; }
  void Start() override;

 private:
  void _LightUp();
  void _Cycle();
  void _GoOut();
  void _Dark();
  int _cycles = 2;
};

}  // namespace game
