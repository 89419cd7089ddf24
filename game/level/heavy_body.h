#pragma once
// A heavy static actor (a stone, an anvil) whose trigger shatters the glass it touches, unless
// the glass is protected from sharp hits.
#include "game/animation/static_movie_clip.h"

namespace game {

class HeavyBody : public StaticMovieClip {
 public:
  bool instantBreak = true;

  void OnTriggerEnter(eng::Collider& other) override;
};

}  // namespace game
