#pragma once
// The monster, the target of every level: a clip actor with a body and a round collider. While
// alive it idles with little random animations (and their voices), gets scared when a lit or
// rolling bomb or a moving sharp object comes near, and turns its picture upright when it comes
// to rest on its side. It dies in one of four ways: blown up (explosions, falls, fire that took
// its last lives), killed by a sharp object, caught in a mechanism, or lost below the level.
// Every death is posted once as "MONSTER_DEAD_NOTIFY" with the monster's own object; the level
// counts them. A bloody death splashes its blood clip and throws a handful of body pieces.
#include <string>
#include <vector>

#include "engine/audio/sound_clip.h"
#include "engine/scene/field_codec.h"
#include "engine/scene/handle.h"
#include "engine/time/routine.h"
#include "game/animation/movie_clip_base.h"
#include "game/level/vo_anim.h"

namespace eng {
class SoundSource;
}

namespace game {

class BloodController;
class PieceController;

class MonstrController : public MovieClipBase {
 public:
  // Drawing order of the next monster's clip; the level sets it back to kLevelStartOrder when it
  // starts, and each monster takes it and adds kOrderStep.
  static inline int order = -30000;
  static constexpr int kLevelStartOrder = -30000;
  static constexpr int kOrderStep = 100;

  static constexpr const char* kRestSequence = "first";
  static constexpr const char* kScareSequence = "scare";
  static constexpr const char* kDeathSequence = "death";
  static constexpr const char* kRotationTween = "monsterRotation";

  // ---- Set in the scene ---------------------------------------------------------------------
  float yForDie = -20;             // below this height the monster is removed at once
  float freqCheckingBomb = 0.4f;   // base period of the danger check
  float radiusBombTrigger = 2.1f;  // how near danger must come to scare it
  float delayBeforeSharpKill = 0.07f;
  float delayBeforeBlood = 0.05f;
  std::vector<eng::TemplateRef> bloodTemplates;  // one is picked per monster
  std::vector<eng::SoundClipRef> deathSounds2;   // one plays at a bloody death
  eng::SoundClipRef scareSound;
  std::vector<eng::SoundClipRef> actionClips;    // the voice of each idle animation named alongside
  std::vector<std::string> actionNames;
  eng::Handle<eng::SoundSource> actionMonsterAS;  // the monster's voice
  bool canScream = true;
  bool canIdleSound = true;
  bool canDeathSound = true;
  bool canAnimateWhenNotSleeping = false;  // idle also while the body moves
  std::vector<eng::TemplateRef> pieces;    // body pieces; at least 3
  std::vector<VoAnim> _idleAnimations = {{"idle", 3}, {"wink", 2}, {"action1", 1},
                                         {"action2", 1}, {"laugh", 2}, {"jump", 3}};

  // ---- Runtime ------------------------------------------------------------------------------
  bool _isScare = false;
  bool isRotating = false;  // the picture is turning upright
  float randomDeltaTimeForCheckBomb = 0;
  eng::Handle<BloodController> bloodController;
  bool inited = false;
  std::vector<eng::Handle<PieceController>> piecesControllers;

  // Set-up, once: the clip with the next monster order, the danger check's period, the parked
  // blood clip and body pieces. The first frame calls it unless a monster box already did.
  void Init();
  // Starts the danger check, the idle animations and the rest check, and shows the rest pose.
  void MakeLive();
  // The scare animation and yelp; nothing while dying or already scared.
  void Scare();
  // Blown up: a bloody death a moment later. `object` is not used.
  void Explode(eng::SceneObject* object) override;
  // Killed by a sharp object: it sinks onto it, then dies bloodily.
  void KillWithSharp();
  // Caught in a mechanism: gone at once, without blood, pieces or sound.
  void MonstrInMechanism();
  void DecreaseLiveMovieClip() override { Scare(); }
  void NoLives() override { Explode(nullptr); }

  // The timed behaviours.
  void _CheckBomb();
  void _PlayIdle();
  void PlayActionSound();
  void CheckMonsterRoutines();
  void _DeathAfterRandomDelay();

  // Its death has been posted.
  bool deathPosted() const { return _deathPosted; }

  void Start() override;
  void Update() override;
  void OnDestroy() override;

  static constexpr float kFallOutHeight = -10;    // the rest check blows it up below this
  static constexpr float kDangerSpeed = 0.2f;     // danger that moves slower does not scare
  static constexpr float kSharpReach = 1.1f;      // times the collider radius: the sharp objects it bloodies
  static constexpr float kRotationTime = 1.5f;
  static constexpr float kRemoveAfterDeath = 5;  // seconds from the end of "death" to removal
  static inline const eng::Vec3 kBloodParking{50, 50, 0};
  static inline const eng::Vec3 kPiecesParking{50, 60, 0};

 private:
  // The first steps of every death: no more scare, idle or turning.
  void _BeginDying();
  void _RemoveBody();
  void _StopTurning();
  void _SharpKillSink();
  void _SharpKillBlood();
  void _BloodySharpObjects();
  void _ScareEnded() { _isScare = false; }
  void _Say(const eng::SoundClipRef& clip);
  void _PostDeath();
  eng::Routine _ReleasePieces();

  bool _deathPosted = false;
  bool _bloodUsed = false;
  bool _piecesUsed = false;
  bool _gone = false;
};

}  // namespace game
