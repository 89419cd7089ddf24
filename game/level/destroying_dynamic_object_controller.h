#pragma once
// A breakable block (glass and the like): it cracks in stages when something hits it hard enough,
// breaks outright under a heavy body or a very hard hit, wears down stage by stage in fire, and
// shatters into the fragments it carries under its child "pieces", which fly away from the blow.
// The crack stages are the frames of its clip's "onlyOneAnimation".
#include <vector>

#include "engine/audio/sound_clip.h"
#include "engine/base/math.h"
#include "engine/scene/handle.h"
#include "engine/time/routine.h"
#include "game/animation/movie_clip_base.h"
#include "game/level/fragments.h"

namespace eng {
class Collider;
class SoundSource;
}  // namespace eng

namespace game {

class DestroyingDynamicObjectController : public MovieClipBase {
 public:
  static constexpr const char* kStagesSequence = "onlyOneAnimation";
  static constexpr const char* kPartsSequence = "parts";
  static constexpr float kRemoveAfterBreak = 4;  // seconds from shattering to removal

  // ---- Set in the scene ---------------------------------------------------------------------
  float sensitivity = 300;   // impact speed above which a hit cracks it
  float sensitivity2 = 500;  // impact speed above which a hit breaks it outright
  float pushPiecesForce = 3.5f;
  bool piecesRandomDirection = false;  // fragments fly up and to random sides instead of away from the blow
  bool canCrackFromHit = true;         // hits crack it, and an explosion shatters it at once
  bool breakFromSharp = false;         // touching a sharp actor breaks it (sharp hits elsewhere then leave it alone)
  float delayBeforeBrokeFromHit = 0.07f;
  eng::Handle<eng::SoundSource> audioSource;
  std::vector<eng::SoundClipRef> crackSounds;
  std::vector<eng::SoundClipRef> breakSounds;
  bool skipFirstSharpHit = false;  // the first sharp hit only uses up this protection
  bool canCrackSound = true;
  bool canBreakSound = true;

  // ---- Runtime ------------------------------------------------------------------------------
  PieceList _pieceControllers;
  bool _exploded = false;
  int _totalFrames = 0;   // crack stages
  int _currentFrame = 0;  // the stage shown, from 0
  eng::Vec2 _explosionPosition;  // the fragments fly away from it
  bool _isDelayingBeforeBrokeFromHit = false;

  // An explosion: shatters it at once, or with canCrackFromHit off wears it down one stage.
  void Explode(eng::SceneObject* object) override;
  // Fire took lives and left some: one stage more.
  void DecreaseLiveMovieClip() override;
  // A breaking hit: the blow comes from `pCollider`'s place, and it shatters a moment later.
  void InstantBreak(eng::Collider* pCollider);
  // A hit by a killing object, heavy body or rising stake.
  void InstantBreaking(eng::SceneObject* object);

  void Start() override;
  void OnCollisionEnter(const eng::Collision& collision) override;

 private:
  void _NextFrame(eng::SceneObject* blow);
  void _ExplodeWithPiece();
  void _BreakAfterDelay();
  void _PlayOneOf(const std::vector<eng::SoundClipRef>& clips);
  eng::Routine _PreparePieces();
};

}  // namespace game
