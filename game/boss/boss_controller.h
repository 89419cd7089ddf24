#pragma once
// One body of a boss: its animations (idles, recovery, hit, death), its hit detection (a bomb or
// a sharp object touching its trigger), the pieces it throws when hit and when it dies, its
// blood splash and its death. Its owner, the BossLevelController, decides what it plays when.
#include <string>
#include <vector>

#include "engine/audio/sound_clip.h"
#include "engine/base/math.h"
#include "engine/scene/field_codec.h"
#include "engine/scene/handle.h"
#include "engine/time/routine.h"
#include "game/animation/animation_movie_clip_controller.h"
#include "game/animation/movie_clip_base.h"
#include "game/level/blood_controller.h"

namespace eng {
class SoundSource;
class Transform;
}  // namespace eng

namespace game {

class BossLevelController;

class BossController : public MovieClipBase {
 public:
  static constexpr const char* kWinkSequence = "wink";
  static constexpr const char* kCloudPointName = "pointForCloud";
  static constexpr int kDeathFrameForWin = 7;  // the death clip's frame that starts the slowed win
  static constexpr float kDeathFocusSeconds = 3;
  static constexpr int kBossOrder = 10000;
  static inline const eng::Vec3 kBloodParking{30, 70, 0};
  static constexpr float kPreviewPause = 3;
  static constexpr float kPreviewScale = 1.5f;

  // The last idle animation played, by any body: the next one differs.
  static inline int oldAnimationNum = 0;

  // ---- Set in the scene ---------------------------------------------------------------------
  std::vector<std::string> idleAnimations;
  std::vector<eng::SoundClipRef> soundsIdleAnimations;
  std::string recoveryAnimation;
  std::string hitAnimation;
  std::string deadAnimation;
  std::vector<eng::TemplateRef> bloodTemplates;
  std::vector<eng::SoundClipRef> deathSounds;
  std::vector<eng::SoundClipRef> hitClips;
  std::vector<eng::TemplateRef> pieces;
  std::vector<eng::TemplateRef> piecesForExplosion;
  eng::SoundClipRef recoveryClip;
  int animationWhenHasVelocity = -1;
  float idleFreqFramesAnim = 0.03f;
  float recoveryFreqFramesAnim = 0.03f;
  int frameToJumpIntoCloudAfterDamage = 30;
  int frameToStartRecover = 43;
  int frameToStopRecover = 240;
  bool testAnim = false;
  eng::Handle<eng::SoundSource> bossAS;

  // ---- Used by the owner --------------------------------------------------------------------
  void InitBoss();
  void SetOwner(BossLevelController* owner);
  void PreloadSounds();
  eng::Vec3 GetCloudPosition() const;
  void PlayIdle();
  void PlayRecovery();
  void PlayDamageAnimation(ClipAction action);
  void KillBoss();
  void StopAllAnimations();
  // A hit: by a bomb, a sharp object or a blast. `cause` is not used.
  void Explode(eng::SceneObject* cause) override;

  BloodController* blood() const { return _blood.Get(); }

  void Start() override;
  void OnTriggerEnter(eng::Collider& other) override;
  void OnDestroy() override;

 private:
  void _EndOfIdle();
  void _PreviewIdle();
  void _DeathReachedWinFrame();
  void _DeathEnded();
  // One piece a frame from templates 0 … size − 2; hit pieces scatter around the body.
  eng::Routine _ThrowPieces(std::vector<eng::TemplateRef> templates, bool scatter);
  BossLevelController* owner() const;

  eng::Handle<BossLevelController> _owner;
  eng::Handle<eng::SceneObject> _cloudPoint;
  float _oldScale = 1;
  eng::Handle<BloodController> _blood;
  int _testPointerIdle = 0;
  bool _inited = false;
  bool _bloodUsed = false;
  bool _winCalled = false;
  // Each content fault is told once, not at every idle.
  bool _warnedNoIdles = false, _warnedVelocityIndex = false, _warnedShortSounds = false;
};

}  // namespace game
