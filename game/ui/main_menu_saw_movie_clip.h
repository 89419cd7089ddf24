#pragma once
// The saw blade on the main menu's bench: every so often it may spin up with a whine, but never
// while a panel covers the menu.
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace eng {
class SoundSource;
}

namespace game {

class MainMenuSawMovieClip : public eng::Component {
 public:
  eng::Handle<eng::SoundSource> sawAS;

  static constexpr float kFirstTry = 12;
  static constexpr float kTryPeriod = 15;
  static constexpr float kSpinDegrees = 2360;
  static constexpr float kSpinSeconds = 5.7f;

  void Start() override;
  // One try: spins with a chance of one half.
  void TryToSpin();
  int spins() const { return _spins; }

 private:
  void _Spin();
  int _spins = 0;
};

}  // namespace game
