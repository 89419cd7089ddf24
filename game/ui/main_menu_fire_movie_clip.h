#pragma once
// A torch flame of the main menu: loops its one sequence from a random frame, each flame at a
// slightly different pace so that neighbours never flicker in step.
#include "game/animation/movie_clip_base.h"

namespace game {

class MainMenuFireMovieClip : public MovieClipBase {
 public:
  void Start() override;
};

}  // namespace game
