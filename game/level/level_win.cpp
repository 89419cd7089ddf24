// The win of a level: the result handed to the progress model, the sunrise (the moon sets, the
// sun rises, the night layers fade into day), the tap that skips it, the win panel; and the
// boss level's start gate, countdown and slowed death.
#include <string>

#include "engine/audio/sound_source.h"
#include "engine/base/log.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/engine.h"
#include "engine/scene/scene_loader.h"
#include "engine/time/tween.h"
#include "game/core/constants.h"
#include "game/core/game_manager.h"
#include "game/core/init_game.h"
#include "game/core/notification_center.h"
#include "game/core/utils.h"
#include "game/level/boss_level_links.h"
#include "game/level/cannon_controller.h"
#include "game/level/last_touch_controller.h"
#include "game/level/level_controller.h"
#include "game/level/level_ui_controller.h"
#include "platform/analytics.h"

namespace game {

namespace {

constexpr float kBossWinPanelDelay = 2;  // from the closed fader (and the reset camera) to the win panel
constexpr float kStopAmbientDelay = 0.1f;
constexpr float kBossStartDelay = 2;
// Shows six numbers, 5 down to 0, but waits only five times, because the fight starts as soon as 0
// is set.
constexpr int kCountdownFrom = 5;
constexpr float kBossDeathTimeScale = 0.1f;
constexpr float kFocusSeconds = 2.61f;
// Divides the standard camera size for the close-up: a standard size of 5 ends at 2, so the boss
// looks 2.5 times as large.
constexpr float kFocusSizeDivisor = 2.5f;
constexpr float kTimeScaleRecoverySeconds = 3.61f;
constexpr float kMaskFadeInDelay = 2.5f;

InitGame* Root() { return InitGame::Instance.Get(); }

void Post(std::string_view name, eng::SceneObject* self) { NotificationCenter::getI().postNotification(name, self); }

void StopMusic() {
  if (InitGame* root = Root())
    if (eng::SoundSource* music = root->musicAS.Get()) music->Stop();
}

void SetCameraToStandardSize() {
  if (eng::Camera* cam = eng::Camera::main()) cam->orthographicSize = Utils::GetSizeForCamera();
}

}  // namespace

// ---- The win ------------------------------------------------------------------------------------

void LevelController::_LevelPassed() {
  // The flag is raised further down, after the manager has been told and the cannon locked, so
  // code called from those steps still finds _levelPassed false. A second call ends here, and the
  // win is counted once.
  if (_levelPassed) return;
  GameManager& manager = GameManager::Instance();
  if (InitGame* root = Root()) root->dontStartMusicWhenValidation = true;
  manager.gameState = GameState::WINNING;
  if (LastTouchController* marker = lastTouchController.Get()) marker->activeTouch = false;
  manager.bossLevelWasReseted = false;
  if (LevelUIController* hud = _levelUIController.Get()) hud->DisablePauseButton();

  manager.LevelPassed();
  manager.HandleCloudBombsSync(false);

  _CancelAndLockCannon();
  _levelPassed = true;

  // A boss win comes through _MaskFadeIn, with the fader already closed if there is a HUD, so the
  // camera can jump back to the origin without a visible cut. There is no sunrise and no skip
  // here, just the wait for the panel.
  if (bossLevel) {
    if (eng::Camera* cam = eng::Camera::main()) {
      cam->transform().SetPosition({0, 0, 0});
      cam->orthographicSize = Utils::GetSizeForCamera();
    }
    Invoke("_ShowWinPanel", kBossWinPanelDelay, [this] { _ShowWinPanel(); });
  } else {
    // Both timers start now and run side by side. The win goes on by itself through _Sunrise,
    // _BacksDay and _ShowWinPanel, each scheduling the next, while the second timer merely allows
    // the tap.
    Invoke("_Sunrise", pauseAfterlastDeadBeforeSunrise, [this] { _Sunrise(); });
    Invoke("_CanSkipWinProcess", pauseBeforeCanSkipWinningProcess, [this] { _canSkipWinProcess = true; });
  }

  // Sent last, so that listeners find _levelPassed already true. LoopSoundScript silences its
  // machine on the second of these.
  Post(Constants::PAUSE_DECOR_SOUND_NOTIFY, &gameObject());
  Post(Constants::LEVEL_COMPLETED_NOTIFY, &gameObject());
}

void LevelController::_Sunrise() {
  eng::Tweens& tweens = eng::TweenService();
  // The sun's tween is delayed by moonTime, so it starts to rise when the moon's tween ends: with
  // moonTime 2 and sunTime 3 the moon moves from 0 to 2 s and the sun from 2 to 5 s. A missing sun
  // or moon is passed over without holding up the rest.
  if (eng::SceneObject* sun = _theSun.Get()) {
    for (eng::SpriteRenderer* r : sun->GetComponentsInChildren<eng::SpriteRenderer>(true)) r->SetEnabled(true);
    eng::TweenOptions o;
    // _SkipWinProcess stops the tweens by these names, so a name changed here must be changed
    // there too.
    o.name = "sunUpTween";
    o.time = sunTime;
    o.delay = moonTime;
    o.ease = eng::Ease::EaseOutCirc;
    tweens.MoveTo(sun, _endPointOfSun, o);
  }
  if (eng::SceneObject* moon = _theMoon.Get()) {
    eng::TweenOptions o;
    o.name = "moonDownTween";
    o.time = moonTime;
    o.ease = eng::Ease::EaseInCirc;
    tweens.MoveTo(moon, _endPointOfMoon, o);
  }
  // Counted from the start of the sunrise, not from the end of the tweens, so delayBeforeBackLight
  // has to be matched by hand to moonTime and sunTime.
  Invoke("_BacksDay", delayBeforeBackLight, [this] { _BacksDay(); });

  StopMusic();
  if (eng::SoundSource* jingle = levelControllerAS.Get()) jingle->clip = winKoko;
  PlayLevelAS();
  StopAmbientAs();
  StopFireAs();

  isSunriseStarted = true;
  Post("FadeLeavesNotify", &gameObject());
}

void LevelController::_BacksDay() {
  Post(Constants::FADE_MESSAGE_NOTIFY, &gameObject());
  Post(Constants::GOAWAY_FLY_NOTIFY, &gameObject());
  _isSunrising = true;
  // The day layers lie behind the night layers, which now fade away.
  if (eng::SpriteRenderer* r = _backDayRenderer.Get()) r->SetEnabled(true);
  if (eng::SpriteRenderer* r = _skyDayRenderer.Get()) r->SetEnabled(true);
  _DisappearRain();
  Invoke("_ShowWinPanel", pauseAfterStartBackLightBeforeWinPanel, [this] { _ShowWinPanel(); });
}

void LevelController::_SkipWinProcess() {
  _canSkipWinProcess = false;
  _isSunrising = false;
  _winProcessWasSkipped = true;
  // Each step of the win schedules the next, so one of these is pending at most, but which one
  // depends on when the tap came. All three names are cancelled, or the rest of the sunrise would
  // play on behind the panel.
  CancelInvoke("_ShowWinPanel");
  CancelInvoke("_BacksDay");
  CancelInvoke("_Sunrise");
  eng::Tweens& tweens = eng::TweenService();
  if (eng::SceneObject* sun = _theSun.Get()) tweens.StopByName(sun, "sunUpTween");
  if (eng::SceneObject* moon = _theMoon.Get()) tweens.StopByName(moon, "moonDownTween");
  StopMusic();
  StopAmbientAs();
  StopFireAs();
  StopLevelAs();
  _ShowWinPanel();
  platform::Analytics::Get().CustomEvent("Skip Sunrise");
}

void LevelController::_ShowWinPanel() {
  // Reached by timer or straight from a skip; once a panel exists, a further call changes nothing.
  if (_winPanel) return;
  // The boss's death slows time and zooms the camera in, so both are put back before the panel
  // appears. This happens even when the level has no panel template.
  eng::Time::SetTimeScale(1);
  SetCameraToStandardSize();
  Invoke("StopAmbient", kStopAmbientDelay, [this] { StopAmbient(); });
  if (winPanelTemplate.empty()) {
    eng::Log::Warn("level has no win panel to show");
    return;
  }
  _winPanel = eng::Instantiate(winPanelTemplate);
}

// ---- The boss -------------------------------------------------------------------------------------

void LevelController::BigBossDead(eng::Vec3 pos, float /*duration*/) {
  // Input and HUD are shut off at once, but the win itself is not recorded yet: _MaskFadeIn comes
  // after a delay, closes the fader and then runs _LevelPassed.
  GameManager& manager = GameManager::Instance();
  manager.gameState = GameState::WINNING;
  if (InitGame* root = Root()) root->dontStartMusicWhenValidation = true;
  if (LastTouchController* marker = lastTouchController.Get()) marker->activeTouch = false;
  _CancelAndLockCannon();
  LevelUIController* hud = _levelUIController.Get();
  if (hud) {
    if (eng::SceneObject* fader = hud->faderObject()) fader->SetActive(true);
    hud->ActiveHealthBar(false);
  }
  if (CannonController* cannon = _cannonScript.Get()) cannon->LevelPassed();
  if (hud) hud->DisablePauseButton();
  StopFireAs();

  // Set directly to the value from which the recovery tween below starts, so the speed doesn't
  // jump when that tween begins.
  eng::Time::SetTimeScale(kBossDeathTimeScale);

  // The focus runs on real time: game time is slowed right down meanwhile.
  if (eng::Camera* cam = eng::Camera::main()) {
    eng::SceneObject* camObj = &cam->gameObject();
    eng::Tweens& tweens = eng::TweenService();
    eng::TweenOptions move;
    move.name = "cameraFocusingMoveTween";
    move.time = kFocusSeconds;
    move.ease = eng::Ease::EaseOutQuart;
    move.realtime = true;
    // The vector is added to the camera's position, so it works as an offset: a camera at (1, 0,
    // 0) with pos (3, 1, 0) ends at (4, 1, 0).
    tweens.MoveTo(camObj, camObj->transform().position() + pos, move);

    // The tween outlives this call, so it holds a handle and not the bare pointer; if the camera
    // goes away meanwhile, the update does nothing.
    eng::Handle<eng::Camera> camHandle(cam);
    eng::TweenOptions size;
    size.name = "cameraFocusingSizeTween";
    size.time = kFocusSeconds;
    size.ease = eng::Ease::Linear;
    size.realtime = true;
    size.onUpdate = [camHandle](float v) {  // _UpdateCameraFocus
      if (eng::Camera* c = camHandle.Get()) c->orthographicSize = v;
    };
    tweens.ValueTo(camObj, cam->orthographicSize, Utils::GetSizeForCamera() / kFocusSizeDivisor, size);
  }
  eng::TweenOptions scale;
  scale.name = "cameraFocusingTimeScaleTween";
  scale.time = kTimeScaleRecoverySeconds;
  scale.ease = eng::Ease::Linear;
  scale.realtime = true;
  scale.onUpdate = [](float v) { eng::Time::SetTimeScale(v); };  // _UpdateTimeScale
  // Climbs evenly in real time from 0.1 to 1: halfway, after about 1.8 s, the time scale is 0.55.
  eng::TweenService().ValueTo(&gameObject(), kBossDeathTimeScale, 1.0f, scale);

  StopMusic();
  if (MeteorsCreatorControllerBase* meteors = MeteorsCreatorControllerBase::Instance.Get()) meteors->canCreate = false;

  Invoke("_MaskFadeIn", kMaskFadeInDelay, [this] { _MaskFadeIn(); });
}

void LevelController::_MaskFadeIn() {
  // The action waits until the fader has closed, by which time the level may be gone, hence the
  // handle. Without a HUD it runs at once, as the win would otherwise never be recorded.
  eng::Handle<LevelController> self(this);
  auto passed = [self] {
    if (LevelController* level = self.Get()) level->_LevelPassed();
  };
  if (LevelUIController* hud = _levelUIController.Get()) hud->FadeOutFader(passed);
  else passed();
}

void LevelController::_CheckBossLevelIfCanBeStarted() {
  // May be called repeatedly: it does nothing until the cannon is there, and nothing again once
  // the start is under way.
  if (!bossLevel || _isBossLevelStarted || !_cannonScript) return;
  if (LevelUIController* hud = _levelUIController.Get()) {
    hud->SetActiveButtons(false);
    hud->DisablePauseButton();
  }
  _CancelAndLockCannon();
  _isBossLevelStarted = true;
  // After a reset the player goes straight to the fight, without the delay, the countdown or the
  // pre-boss sound. The mark is cleared when the level is passed.
  if (GameManager::Instance().bossLevelWasReseted) _StartBossAfterTimer();
  else Invoke("_StartBossLevel", kBossStartDelay, [this] { _StartBossLevel(); });
}

void LevelController::_StartBossLevel() {
  if (LevelUIController* hud = _levelUIController.Get()) hud->ActiveTimer(true);
  // Two countdowns running together would fight over the number and start the boss twice.
  if (_countdown) StopRoutine(_countdown);
  _countdown = StartRoutine(_BossCountdown());
}

eng::Routine LevelController::_BossCountdown() {
  // 5, 4, 3, 2, 1, 0 at one-second steps; the fight starts on 0.
  for (int n = kCountdownFrom;; --n) {
    if (LevelUIController* hud = _levelUIController.Get()) hud->SetTimerNumer(n);
    if (n == 0) {
      // The handle is dropped before the routine ends, so that _StartBossLevel will not try to
      // stop a finished one.
      _countdown = {};
      _StartBossAfterTimer();
      co_return;
    }
    co_await eng::Seconds(_delayForTimerSeconds);
  }
}

void LevelController::_StartBossAfterTimer() {
  _timerBeforeBossFinished = true;
  if (InitGame* root = Root()) root->dontStartMusicWhenValidation = false;
  eng::SoundSource* preBoss = preBossMusicAS.Get();
  // With no sound to wait for, the fight begins immediately. Otherwise it begins when the clip has
  // run its length: a 3 s clip keeps the cannon locked for 3 s more, with the timer still showing
  // 0.
  if (GameManager::Instance().bossLevelWasReseted || !preBoss || !preBoss->clip) {
    _StartBossLevelMusic();
    return;
  }
  preBoss->Play();
  Invoke("_StartBossLevelMusic", static_cast<float>(preBoss->clip->length()), [this] { _StartBossLevelMusic(); });
}

void LevelController::_StartBossLevelMusic() {
  // This is the real start of the fight, not just of its music: it gives back the buttons and the
  // cannon that _CheckBossLevelIfCanBeStarted took away, then wakes the boss.
  if (LevelUIController* hud = _levelUIController.Get()) {
    hud->SetActiveButtons(true);
    hud->EnablePauseButton();
    hud->ActiveTimer(false);
  }
  if (CannonController* cannon = _cannonScript.Get()) cannon->canControl = true;
  if (BossLevelControllerBase* boss = BossLevelControllerBase::bossLevelController.Get()) boss->StartBoss();
  if (LevelUIController* hud = _levelUIController.Get()) hud->ActiveHealthBar(true);
  if (InitGame* root = Root()) root->PlayMusic(MusicType::BossLevel, true);
}

}  // namespace game
