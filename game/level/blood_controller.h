#pragma once
// A blood splash: a clip its owner (a monster or a boss) makes in advance, parks hidden, and
// shows at its feet when it dies bloodily. The splash plays once and the actor goes away.
#include "game/animation/movie_clip_base.h"

namespace game {

class BloodController : public MovieClipBase {
 public:
  static constexpr const char* kSequence = "onlyOneAnimation";
  // The splash starts at the feet, this far below the owner's centre.
  static constexpr float kFeetDrop = 0.4f;
  // Splashes side by side do not run in step.
  static constexpr float kDelayJitter = 0.009f;

  // Clip set-up with order 0.
  void InitBlood();
  // Plays the splash once from under the actor's place; the actor is destroyed at its end.
  void Splash();
};

}  // namespace game
