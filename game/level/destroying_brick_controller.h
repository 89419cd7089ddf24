#pragma once
// A brick the player breaks by tapping it (eliminator levels). Now and then it signals "tap me";
// a tap breaks it (or, for a brick of a brick group, the whole group): it crumbles in its "crush"
// animation while its fragments fly out, and is gone a few seconds later.
#include <vector>

#include "engine/scene/field_codec.h"
#include "engine/scene/handle.h"
#include "engine/time/routine.h"
#include "game/animation/movie_clip_base.h"
#include "game/level/fragments.h"
#include "game/level/vo_anim.h"

namespace eng {
class Collider;
class SoundSource;
}  // namespace eng

namespace game {

class DestroyingBricksPool;
class TutorialHandController;

class DestroyingBrickController : public MovieClipBase {
 public:
  static constexpr const char* kCrushSequence = "crush";
  static constexpr float kTouchDelay = 0.7f;         // taps count from this long after start
  static constexpr float kRemoveAfterCrush = 5;
  static constexpr int kMinFragments = 3;

  // ---- Set in the scene ---------------------------------------------------------------------
  bool brickForPool = false;  // it belongs to a brick group
  eng::Handle<eng::Collider> _hardCollider;  // the solid collider, off once it breaks
  float touchArea = 0.7f;                    // how near a tap must land
  std::vector<eng::TemplateRef> piecesForBrick;
  eng::Handle<TutorialHandController> tutorialHand;  // told when it breaks
  eng::Handle<eng::SoundSource> brickAS;
  std::vector<VoAnim> _idleAnimations = {{"signal", 1}};

  // ---- Runtime ------------------------------------------------------------------------------
  eng::Handle<DestroyingBricksPool> _poolController;
  bool _isPartOfAllBricksDestroyingPool = false;
  bool _breaked = false;
  bool _canBeTouched = false;
  PieceList _pieceControllers;

  // Called by a brick group as it starts: a brick marked for a group joins it.
  void SetBrickAsPartOfPool(DestroyingBricksPool* pool);
  // Plays a random idle animation (a broken brick plays none).
  void IdleAnimation();
  // Crumbles, fragments flying (in a running level, once).
  void Break();
  // A tap on the brick: it breaks, or its group does.
  void Tapped();

  void Start() override;
  void Update() override;

 private:
  void _IdleTick();
  void _StartSpreading();
  void _AfterCrush();
  bool _TapHitsMe() const;
  eng::Routine _SpreadPieces();
};

}  // namespace game
