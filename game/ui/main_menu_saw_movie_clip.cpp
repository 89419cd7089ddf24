/*
 * Rolls a chance on a repeating timer and, when it wins and no panel covers the menu, turns the
 * blade with an elastic tween and plays its sound.
 */
#include "game/ui/main_menu_saw_movie_clip.h"

#include <cmath>

#include "engine/audio/sound_source.h"
#include "engine/base/rng.h"
#include "engine/scene/reflection.h"
#include "engine/time/tween.h"
#include "game/core/game_manager.h"
#include "game/ui/main_menu_controller.h"

namespace game {

TC_REGISTER_COMPONENT(MainMenuSawMovieClip) { t.Field("sawAS", &MainMenuSawMovieClip::sawAS); }

void MainMenuSawMovieClip::Start() {
  // Tries fall at 12, 27, 42 and so on; a spin lasts 5.7, so it ends before the next try.
  InvokeRepeating("TryToSpin", kFirstTry, kTryPeriod, [this] { TryToSpin(); });
}

void MainMenuSawMovieClip::TryToSpin() {
  if (eng::Rng::Global().Value() < 0.5f) return;
  if (MainMenuController::uiOverManuPresent) return;
  _Spin();
}

void MainMenuSawMovieClip::_Spin() {
  // The blade's angle is kept within one turn, so that every spin turns it the whole way again.
  transform().SetLocalRotation(std::fmod(transform().localRotation(), 360.0f));
  eng::TweenOptions spin;
  spin.name = "rotateSawTween";
  spin.time = kSpinSeconds;
  spin.local = true;
  spin.ease = eng::Ease::EaseInOutElastic;
  // The target is an angle, not an amount: from 0 the blade turns 2360 and, once wrapped, rests at
  // 200; the next spin then covers 2160, six whole turns.
  eng::TweenService().RotateTo(&gameObject(), kSpinDegrees, spin);
  GameManager::Instance().PlaySound(sawAS.Get());
  ++_spins;
}

}  // namespace game
