#pragma once
// A dust puff raised where something heavy lands (a press head, a falling weight): hidden until
// asked, then its "onlyOneAnimation" plays once and it hides again.
#include "game/animation/movie_clip_base.h"

namespace game {

class PressDustController : public MovieClipBase {
 public:
  static constexpr const char* kSequence = "onlyOneAnimation";

  // Shows the puff and plays it once; a puff already playing starts over.
  void Dust();

  void Start() override;

 private:
  void _Hide();
  bool _set = false;
  void SetUp();
};

}  // namespace game
