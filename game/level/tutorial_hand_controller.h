#pragma once
// One tutorial hand: it fades in over its spot, repeats a tapping gesture until the player taps
// the spot (or, for an eliminator hand, until the brick or blob under it is tapped away), then
// fades out and makes room for the next hand.
#include <functional>

#include "engine/render/sprite_renderer.h"
#include "engine/scene/handle.h"
#include "game/animation/movie_clip_base.h"

namespace game {

class HandsTutorialController;

class TutorialHandController : public MovieClipBase {
 public:
  static constexpr const char* kStillSequence = "wholeHandFrame";
  static constexpr const char* kGestureSequence = "touch";

  float tapRadius = 1;  // a tap must land closer than this to pointForTap
  eng::Handle<eng::SceneObject> pointForTap;        // the spot to tap, also the cannon's target
  eng::Handle<eng::SceneObject> pointForVisualTap;  // where the gesture shows the touch
  bool eliminatorHand = false;  // reads no taps: its brick or blob reports instead
  float alphaSpeed = 0.1f;      // alpha change per frame; negative while fading out

  eng::Handle<HandsTutorialController> _handsControllerScript;
  bool _isExposed = false;   // the hand's tap was done
  bool _isExposed2 = false;  // leave at the end of the gesture
  eng::Handle<eng::SpriteRenderer> _firstAnimationChild;
  std::function<void()> actionAfterAlphaChanging;

  void InitHand(HandsTutorialController* owner);
  // Called by the brick or blob this hand points at when it breaks.
  void BrickOfEliminatorHandExposed();

  void Update() override;

  void playAnimTouch();
  void StopAndStartNextAnimation();
  void Expose();

 private:
  void _Tapped(eng::Vec3 target);
  void _StartFade(std::function<void()> after);
  void _AddAlpha(float delta);
  eng::Routine _Fade();
  eng::RoutineHandle _fade;
};

}  // namespace game
