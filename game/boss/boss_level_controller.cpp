/*
 * Directs the boss fight as a cycle: pick a body, cover its arrival with a cloud, let it idle or
 * recover, cover its exit, pause and pick again. The steps are linked by delayed calls and cloud
 * callbacks, and the bodies report back when their clips end. _bossState decides what may happen:
 * hits count only in IDLE and RECOVERING, and DYING stops the cloud steps. A hit cuts into the
 * cycle, cancels what was booked and leads either to the exit cloud or to the death.
 */
#include "game/boss/boss_level_controller.h"

#include <algorithm>

#include "engine/audio/sound_source.h"
#include "engine/base/log.h"
#include "engine/base/rng.h"
#include "engine/scene/reflection.h"
#include "engine/scene/scene_loader.h"
#include "engine/time/routine.h"
#include "game/boss/boss_cloud.h"
#include "game/boss/boss_controller.h"
#include "game/core/constants.h"
#include "game/core/notification_center.h"
#include "game/level/level_controller.h"

namespace game {

TC_REGISTER_COMPONENT(BossLevelController) {
  t.Field("pauseBeforeBoss", &BossLevelController::pauseBeforeBoss)
      .Field("pauseBeforeIdleAnimation", &BossLevelController::pauseBeforeIdleAnimation)
      .Field("pauseAfterIdleAnimation", &BossLevelController::pauseAfterIdleAnimation)
      .Field("pauseBeforeRecoveryAnimation", &BossLevelController::pauseBeforeRecoveryAnimation)
      .Field("bossLives", &BossLevelController::bossLives)
      .Field("bossArmor", &BossLevelController::bossArmor)
      .Field("recoverLivesInOneCycle", &BossLevelController::recoverLivesInOneCycle)
      .Field("onePieceOfLife", &BossLevelController::onePieceOfLife)
      .Field("delayBefreRecoverOnePieceOfLive", &BossLevelController::delayBefreRecoverOnePieceOfLive)
      .Field("bossCloudTemplate", &BossLevelController::bossCloudTemplate)
      .Field("bossAS", &BossLevelController::bossAS)
      .Field("bossAppearingAS", &BossLevelController::bossAppearingAS)
      .Method("StartBoss", &BossLevelController::StartBoss)
      .Method("EndOfIdleAnimation", &BossLevelController::EndOfIdleAnimation)
      .Method("EndOfRecoveryAnimation", &BossLevelController::EndOfRecoveryAnimation)
      .Method("StartLivesRecovering", &BossLevelController::StartLivesRecovering);
}

const char* BossStateName(BossStates state) {
  switch (state) {
    case BossStates::IN_CLOUD: return "IN_CLOUD";
    case BossStates::DAMAGING: return "DAMAGING";
    case BossStates::IDLE: return "IDLE";
    case BossStates::RECOVERING: return "RECOVERING";
    case BossStates::DYING: return "DYING";
  }
  return "?";
}

namespace {
// These names tie each Invoke to its CancelInvoke, so a hit can withdraw a booked step. The show
// call is not withdrawn: while it waits the state is IN_CLOUD, where hits are ignored.
constexpr const char* kIdleCall = "_IdleAnimation";
constexpr const char* kRecoveryCall = "_RecoveryAnimation";
constexpr const char* kDisappearCall = "_DisappearInCloud";
constexpr const char* kShowCall = "_ShowCloudThenBoss";

void PlayOn(eng::SoundSource* source, const eng::SoundClipRef& clip) {
  if (!source || !clip) return;
  source->clip = clip;
  source->Play();
}
}  // namespace

void BossLevelController::Awake() {
  bossLevelController = eng::Handle<BossLevelControllerBase>(this);
  _initLives = bossLives;
}

void BossLevelController::Start() { _SetUp(); }

void BossLevelController::OnDestroy() {
  // Another controller may have registered itself since; its handle is left alone.
  if (bossLevelController.Get() == this) bossLevelController.Reset();
}

void BossLevelController::_SetUp() {
  // Start and StartBoss both come here, in either order; whichever is first does the work.
  if (_setUp) return;
  _setUp = true;
  bossLevelController = eng::Handle<BossLevelControllerBase>(this);
  // The lives held at this moment count as full health, against which _EndOfCloud decides on a
  // recovery.
  _initLives = bossLives;
  _bosses.clear();
  _startPositions.clear();
  std::vector<eng::Transform*> children = transform().children();
  for (eng::Transform* child : children) {
    auto* body = child->gameObject().GetComponent<BossController>();
    if (!body) continue;
    body->InitBoss();
    body->SetOwner(this);
    body->PreloadSounds();
    _bosses.emplace_back(body);
    // Stored under the same index as the body in _bosses; _ShowCloudThenBoss relies on the two
    // lists matching.
    _startPositions.push_back(child->position());
    child->gameObject().SetActive(false);
  }
  if (_bosses.empty()) eng::Log::Error("boss level \"", name(), "\" has no boss bodies (children with a BossController); the boss never shows");
  _bossState = BossStates::IN_CLOUD;
}

void BossLevelController::StartBoss() {
  _SetUp();
  if (_bosses.empty()) return;
  _ShowCloudThenBoss();
}

int BossLevelController::GetNextBossIndex() {
  const int count = static_cast<int>(_bosses.size());
  if (count <= 1) return 0;
  int r = eng::Rng::Global().RangeInt(0, count, eng::Upper::Exclusive);
  if (r != _currentBossMovieClipIndex) return r;
  // The same body drawn again is swapped for the one before it, wrapping at the front: with three
  // bodies, 1 becomes 0 and 0 becomes 2.
  return r - 1 >= 0 ? r - 1 : count - 1;
}

// ---- Appearing ---------------------------------------------------------------------------------

void BossLevelController::_StartCloud(eng::Vec3 at, void (BossLevelController::*appear)(),
                                      void (BossLevelController::*end)()) {
  ClipAction appearAction = ClipCallback(this, appear);
  ClipAction endAction = ClipCallback(this, end);
  BossCloud* cloud = nullptr;
  if (bossCloudTemplate.empty()) {
    eng::Log::Error("boss level \"", name(), "\" has no bossCloudTemplate; the boss comes and goes without a cloud");
  } else if (eng::SceneObject* object = eng::Instantiate(bossCloudTemplate, at)) {
    cloud = object->GetComponent<BossCloud>();
    if (!cloud) {
      eng::Log::Error("boss cloud template \"", bossCloudTemplate.path, "\" has no BossCloud");
      eng::Destroy(object);
    }
  }
  if (!cloud) {
    // Appear comes before end here as it does with a cloud: the end of an arrival books the idle
    // of a body that must be visible by then.
    __bossCloudController.Reset();
    appearAction();
    endAction();
    return;
  }
  __bossCloudController = eng::Handle<BossCloud>(cloud);
  cloud->InitAndStartCloudAndShowOrDisappearBoss(kCloudShowFrame, std::move(appearAction), std::move(endAction));
}

void BossLevelController::_ShowCloudThenBoss() {
  if (_bossState == BossStates::DYING || _bosses.empty()) return;
  _currentBossMovieClipIndex = GetNextBossIndex();
  _currentBoss = _bosses[_currentBossMovieClipIndex];
  BossController* body = _currentBoss.Get();
  if (!body) return;
  // Moved back before the cloud is placed, because GetCloudPosition is worked out from the body's
  // present place.
  body->transform().SetPosition(_startPositions[_currentBossMovieClipIndex]);
  _bossState = BossStates::IN_CLOUD;
  _PlayAppearingSound();
  _StartCloud(body->GetCloudPosition(), &BossLevelController::_ShowBossAfterCloud, &BossLevelController::_EndOfCloud);
}

void BossLevelController::_ShowBossAfterCloud() {
  if (_bossState == BossStates::DYING) return;
  // From here the body can be hit, although the cloud may still be playing.
  _bossState = BossStates::IDLE;
  if (BossController* body = _currentBoss.Get()) body->gameObject().SetActive(true);
}

void BossLevelController::_EndOfCloud() {
  __bossCloudController.Reset();
  if (_bossState == BossStates::DYING) return;
  _bossState = BossStates::IDLE;
  // A boss with 80 of 100 lives recovers this time; one with all 100 plays an idle.
  if (bossLives < _initLives)
    Invoke(kRecoveryCall, pauseBeforeRecoveryAnimation, [this] { _RecoveryAnimation(); });
  else
    Invoke(kIdleCall, pauseBeforeIdleAnimation, [this] { _IdleAnimation(); });
}

void BossLevelController::_IdleAnimation() {
  if (BossController* body = _currentBoss.Get()) body->PlayIdle();
}

void BossLevelController::_RecoveryAnimation() {
  if (BossController* body = _currentBoss.Get()) body->PlayRecovery();
}

void BossLevelController::EndOfIdleAnimation() {
  // The delay leaves the boss on show and open to hits; a hit in that time cancels this call.
  Invoke(kDisappearCall, pauseAfterIdleAnimation, [this] { _DisappearInCloud(); });
}

void BossLevelController::EndOfRecoveryAnimation() {
  Invoke(kDisappearCall, pauseAfterIdleAnimation, [this] { _DisappearInCloud(); });
}

// ---- Recovery ----------------------------------------------------------------------------------

void BossLevelController::StartLivesRecovering() {
  if (_bossState == BossStates::RECOVERING || _bossState == BossStates::DYING) return;
  _bossState = BossStates::RECOVERING;
  // The target is limited to full health: 80 lives plus 30, with 100 as the full number, gives
  // 100.
  _livesToRecover = std::clamp(bossLives + recoverLivesInOneCycle, 0, _initLives);
  _StopRecovery();
  _recovery = StartRoutine(_RecoverLives());
}

eng::Routine BossLevelController::_RecoverLives() {
  // A step of no lives would never reach the target.
  const int step = std::max(1, onePieceOfLife);
  while (bossLives < _livesToRecover) {
    // With 80 lives, a target of 100 and steps of 10, this posts at 90 and then at 100, and waits
    // after each.
    bossLives += step;
    _PostLives();
    co_await eng::Seconds(delayBefreRecoverOnePieceOfLive);
  }
  // Forgets the handle of the finished routine, so _StopRecovery does not try to stop it later.
  _recovery = {};
}

void BossLevelController::StopLivesRecoveringUnlessInCloud() {
  // Once the exit cloud has begun, a recovery still under way is left running by this call.
  if (_bossState != BossStates::IN_CLOUD) _StopRecovery();
}

void BossLevelController::_StopRecovery() {
  if (_recovery) StopRoutine(_recovery);
  _recovery = {};
}

void BossLevelController::PlayRecoverSound(const eng::SoundClipRef& clip) { PlayOn(bossAS.Get(), clip); }

// ---- Vanishing ---------------------------------------------------------------------------------

void BossLevelController::_DisappearInCloud() {
  // A second request while the exit cloud plays is dropped, so one visit gets one exit cloud.
  if (_bossState == BossStates::IN_CLOUD || _bossState == BossStates::DYING) return;
  BossController* body = _currentBoss.Get();
  if (!body) return;
  _bossState = BossStates::IN_CLOUD;
  _PlayAppearingSound();
  _StartCloud(body->GetCloudPosition(), &BossLevelController::_BossDisappearedInCloud,
              &BossLevelController::_DisappearingCloudIsDone);
}

void BossLevelController::_BossDisappearedInCloud() {
  if (_bossState == BossStates::DYING) return;
  if (BossController* body = _currentBoss.Get()) {
    body->StopAllAnimations();
    body->gameObject().SetActive(false);
  }
}

void BossLevelController::_DisappearingCloudIsDone() {
  __bossCloudController.Reset();
  if (_bossState == BossStates::DYING) return;
  Invoke(kShowCall, pauseBeforeBoss, [this] { _ShowCloudThenBoss(); });
}

// ---- Hits --------------------------------------------------------------------------------------

void BossLevelController::BossGetsHit(const eng::SoundClipRef& pClipDead, const eng::SoundClipRef& pClipWound) {
  // After a wound the state is DAMAGING, so further hits do nothing until the body has vanished
  // and come back.
  if (_bossState != BossStates::IDLE && _bossState != BossStates::RECOVERING) return;
  LevelController* level = LevelController::levelController.Get();
  BossController* body = _currentBoss.Get();
  if (!level || !body) return;

  body->StopAllAnimations();
  // Hit after showing but before its appearing cloud ended: that cloud must not start an idle.
  if (BossCloud* cloud = __bossCloudController.Get()) cloud->DisableEndAction();
  _StopRecovery();
  // A booked idle, recovery or exit would otherwise cut into the damage or death clip.
  CancelInvoke(kIdleCall);
  CancelInvoke(kRecoveryCall);
  CancelInvoke(kDisappearCall);

  // bossArmor is what one hit takes: without recovery, 30 lives and a bossArmor of 10 last three
  // hits, the third reaching 0 and killing.
  bossLives -= bossArmor;
  _PostLives();
  level->ShakeHealthBar();

  eng::SoundClipRef sound;
  if (bossLives <= 0) {
    _bossState = BossStates::DYING;
    body->KillBoss();
    sound = pClipDead;
  } else {
    _bossState = BossStates::DAMAGING;
    // The damage clip asks for the exit cloud at its chosen frame, which takes the place of the
    // exit call cancelled above.
    body->PlayDamageAnimation(ClipCallback(this, &BossLevelController::_DisappearInCloud));
    sound = pClipWound;
  }
  // Shares its source with the recovery sound, so this clip replaces that one.
  PlayOn(bossAS.Get(), sound);
}

void BossLevelController::_PostLives() {
  NotificationCenter::getI().postNotification(Constants::UPDATE_ONE_PIECE_OF_LIVE_NOTIFY, &gameObject());
}

void BossLevelController::_PlayAppearingSound() {
  // Heard for arrivals and exits alike; the source plays the clip it already holds.
  if (eng::SoundSource* source = bossAppearingAS.Get()) source->Play();
}

}  // namespace game
