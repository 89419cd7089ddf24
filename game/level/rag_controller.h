#pragma once
// Rags that hang in a level. On its own a rag flaps now and then like any decor clip; a group of
// rags under one RagAnimatorScript flaps together, in gusts of wind.
#include <string>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "game/level/decor_animation_controller.h"

namespace game {

class RagAnimatorScript;

class RagController : public DecorAnimationController {
 public:
  bool isPartOfAnimator = false;
  eng::Handle<RagAnimatorScript> ragAnimator;  // on the group's first rag only

  void Start() override;
  // One gust: `name` for `times` cycles; the group's first rag tells the group when it ends.
  void PlayWind(const std::string& name, int times);

 protected:
  bool listensToPause() const override { return false; }

 private:
  void _WindEnded();
};

class RagAnimatorScript : public eng::Component {
 public:
  static constexpr float kPauseAfterGust = 3;

  std::vector<std::string> animationNames{"wind"};
  float frequency = 10;  // gusts come every frequency / 2 … frequency seconds
  int maxTimes = 3;      // cycles of a gust: 1 … this

  std::vector<eng::Handle<RagController>> _rags;
  bool _isPlaying = false;

  void Awake() override;
  void Start() override;
  // A gust, unless one is blowing.
  void Gust();
  // The first rag's gust has ended: the next may come after a short calm.
  void GustEnded();
};

}  // namespace game
