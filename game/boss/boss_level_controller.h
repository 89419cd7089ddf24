#pragma once
// The boss of a boss level: its pool of lives and armour, and the cycle it lives by. It comes
// out of a cloud (one of its bodies, picked at random but never the same twice running when
// there are several), idles, or, when wounded, plays a recovery during which it regains lives in
// small steps, then vanishes into a cloud and comes back elsewhere. A hit while it idles or
// recovers costs `bossArmor` lives and sends it reeling back into a cloud; the hit that takes
// the last lives kills it, and the level's slowed death and win follow.
//
// Its children are the boss bodies (each with a BossController). Every change of the lives is
// posted as "UPDATE_ONE_PIECE_OF_LIVE_NOTIFY" with this object; the level redraws the health bar.
#include <string>
#include <vector>

#include "engine/audio/sound_clip.h"
#include "engine/base/math.h"
#include "engine/scene/field_codec.h"
#include "engine/scene/handle.h"
#include "engine/time/routine.h"
#include "game/boss/boss_cloud.h"
#include "game/boss/boss_controller.h"
#include "game/boss/boss_states.h"
#include "game/level/boss_level_links.h"

namespace eng {
class SoundSource;
}

namespace game {

class BossLevelController : public BossLevelControllerBase {
 public:
  static constexpr int kCloudShowFrame = 35;  // the cloud's frame at which the boss pops in or out

  // ---- Set in the scene ---------------------------------------------------------------------
  float pauseBeforeBoss = 3;
  float pauseBeforeIdleAnimation = 2;
  float pauseAfterIdleAnimation = 2;
  float pauseBeforeRecoveryAnimation = 1;
  // bossLives (100) lives in the base: the scene value is the starting value.
  int bossArmor = 10;
  int recoverLivesInOneCycle = 30;
  int onePieceOfLife = 3;
  float delayBefreRecoverOnePieceOfLive = 0.1f;
  eng::TemplateRef bossCloudTemplate;
  eng::Handle<eng::SoundSource> bossAS;
  eng::Handle<eng::SoundSource> bossAppearingAS;

  // ---- The fight ----------------------------------------------------------------------------
  void StartBoss() override;
  void BossGetsHit(const eng::SoundClipRef& pClipDead, const eng::SoundClipRef& pClipWound);
  void EndOfIdleAnimation();
  void EndOfRecoveryAnimation();
  void StartLivesRecovering();
  // The recovery animation passed the frame where lives stop coming back.
  void StopLivesRecoveringUnlessInCloud();
  void PlayRecoverSound(const eng::SoundClipRef& clip);

  BossStates state() const { return _bossState; }
  int livesToRecover() const { return _livesToRecover; }
  int currentBossIndex() const { return _currentBossMovieClipIndex; }
  BossController* currentBoss() const { return _currentBoss.Get(); }
  const std::vector<eng::Handle<BossController>>& bodies() const { return _bosses; }
  BossCloud* currentCloud() const { return __bossCloudController.Get(); }
  bool recovering() const { return static_cast<bool>(_recovery); }
  // The index of the body the next appearance uses.
  int GetNextBossIndex();

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void _SetUp();
  void _ShowCloudThenBoss();
  void _ShowBossAfterCloud();
  void _EndOfCloud();
  void _IdleAnimation();
  void _RecoveryAnimation();
  void _DisappearInCloud();
  void _BossDisappearedInCloud();
  void _DisappearingCloudIsDone();
  void _StopRecovery();
  void _PostLives();
  void _PlayAppearingSound();
  eng::Routine _RecoverLives();
  // A cloud at `at` starting the given actions; none when the template is missing (then the
  // actions run at once).
  void _StartCloud(eng::Vec3 at, void (BossLevelController::*appear)(), void (BossLevelController::*end)());

  std::vector<eng::Handle<BossController>> _bosses;
  std::vector<eng::Vec3> _startPositions;
  eng::Handle<BossController> _currentBoss;
  eng::Handle<BossCloud> __bossCloudController;
  BossStates _bossState = BossStates::IN_CLOUD;
  int _livesToRecover = 0;
  int _currentBossMovieClipIndex = 0;
  eng::RoutineHandle _recovery;
  bool _setUp = false;
};

}  // namespace game
