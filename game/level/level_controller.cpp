// The level controller's set-up, counters, pause and resume, back key, replay, next and leaving.
// The win sequence and the boss start are in level_win.cpp, the sounds and shakes in
// level_sounds.cpp, the hidden conditions in level_special_conditions.cpp and the rating prompt
// in level_rating_prompt.cpp.
#include "game/level/level_controller.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/audio/sound_source.h"
#include "engine/base/log.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/engine.h"
#include "engine/scene/reflection.h"
#include "engine/scene/scene_loader.h"
#include "game/core/constants.h"
#include "game/core/game_manager.h"
#include "game/core/init_game.h"
#include "game/core/notification_center.h"
#include "game/core/utils.h"
#include "game/level/cannon_controller.h"
#include "game/level/level_ui_controller.h"
#include "game/ui/panel_base.h"
#include "game/ui/pause_menu_controller.h"
#include "game/ui/shipped_scenes.h"
#include "game/ui/win_panel_controller.h"
#include "platform/analytics.h"
#include "platform/profile.h"

namespace game {

TC_REGISTER_COMPONENT_BASE(LevelController, LevelControllerBase) {
  t.Field("ambientType", &LevelController::ambientType)
      .Field("rateMeLevel", &LevelController::rateMeLevel)
      .Field("levelUITemplate", &LevelController::levelUITemplate)
      .Field("pauseMenuTemplateAll", &LevelController::pauseMenuTemplateAll)
      .Field("winPanelTemplate", &LevelController::winPanelTemplate)
      .Field("panelFreeBombsGivenTemplate", &LevelController::panelFreeBombsGivenTemplate)
      .Field("panelThanksForRatingTemplate", &LevelController::panelThanksForRatingTemplate)
      .Field("panelRatingTemplate", &LevelController::panelRatingTemplate)
      .Field("moonTime", &LevelController::moonTime)
      .Field("sunTime", &LevelController::sunTime)
      .Field("delayBeforeBackLight", &LevelController::delayBeforeBackLight)
      .Field("backLightTime", &LevelController::backLightTime)
      .Field("pauseAfterlastDeadBeforeSunrise", &LevelController::pauseAfterlastDeadBeforeSunrise)
      .Field("pauseBeforeCanSkipWinningProcess", &LevelController::pauseBeforeCanSkipWinningProcess)
      .Field("pauseAfterStartBackLightBeforeWinPanel", &LevelController::pauseAfterStartBackLightBeforeWinPanel)
      .Field("tutorialLevel", &LevelController::tutorialLevel)
      .Field("lastTouchTemplate", &LevelController::lastTouchTemplate)
      .Field("scaleForPauseButtonArea", &LevelController::scaleForPauseButtonArea)
      .Field("bossLevel", &LevelController::bossLevel)
      .Field("levelControllerAS", &LevelController::levelControllerAS)
      .Field("ambientAS", &LevelController::ambientAS)
      .Field("preBossMusicAS", &LevelController::preBossMusicAS)
      .Field("fireAS", &LevelController::fireAS)
      .Field("eliminatorTapAS", &LevelController::eliminatorTapAS)
      .Field("winKoko", &LevelController::winKoko)
      .Field("night_1_ambient_clip", &LevelController::night_1_ambient_clip)
      .Field("night_2_ambient_clip", &LevelController::night_2_ambient_clip)
      .Field("wind_ambient_clip", &LevelController::wind_ambient_clip)
      .Field("rain_ambient_clip", &LevelController::rain_ambient_clip)
      .Field("volcano_ambient_clip", &LevelController::volcano_ambient_clip)
      .Field("speedOfStopAS", &LevelController::speedOfStopAS)
      .Field("isPCEnable", &LevelController::isPCEnable)
      .Field("countForAchievmentPC", &LevelController::countForAchievmentPC)
      .Field("achievementKeyPC", &LevelController::achievementKeyPC)
      .Field("isCPEnable", &LevelController::isCPEnable)
      .Field("propertyCP", &LevelController::propertyCP)
      .Field("actionObjectCPTrue", &LevelController::actionObjectCPTrue)
      .Field("actionObjectCPFalse", &LevelController::actionObjectCPFalse)
      .Field("dyingObjectCPTrue", &LevelController::dyingObjectCPTrue)
      .Field("dyingObjectCPFalse", &LevelController::dyingObjectCPFalse)
      .Field("liveAfterCompleteObjectCPTrue", &LevelController::liveAfterCompleteObjectCPTrue)
      .Field("nameMonsterToCheck", &LevelController::nameMonsterToCheck)
      .Field("achievementKeyCP", &LevelController::achievementKeyCP)
      .Method("ResetLevelHandler", &LevelController::ResetLevelHandler)
      .Method("ResetLevelHandlerFromWinScreen", &LevelController::ResetLevelHandlerFromWinScreen)
      .Method("SleepPauseMenu", &LevelController::SleepPauseMenu)
      .Method("ThanksForRating", &LevelController::ThanksForRating)
      .Method("CloseRating", &LevelController::CloseRating)
      .Method("CheckSpecialAchievements", &LevelController::CheckSpecialAchievements)
      .Method("SetLevelHasFire", &LevelController::SetLevelHasFire)
      .Method("CheckSoundsFireAndAmbient", &LevelController::CheckSoundsFireAndAmbient)
      .Method("ShakeSky", &LevelController::ShakeSky)
      .Method("ShakeBackground", &LevelController::ShakeBackground)
      .Method("ShakeHealthBar", &LevelController::ShakeHealthBar);
}

// The cast gives null when no level runs and also when the running one is another kind of
// LevelControllerBase, so callers need a single null test.
LevelController* RunningLevelController::Get() const {
  return dynamic_cast<LevelController*>(LevelControllerBase::Running());
}

// The running level is kept in the base class's one handle. A null pointer resets that handle
// instead of being stored in it.
RunningLevelController& RunningLevelController::operator=(LevelController* level) {
  if (level) LevelControllerBase::levelController = level;
  else LevelControllerBase::levelController.Reset();
  return *this;
}

namespace {

constexpr float kControlDelay = 0.3f;            // control comes back this long after start or resume
constexpr float kBackButtonAfterLoading = 0.5f;  // the back key waits this long after start
constexpr float kBackButtonAfterResume = 1.1f;   // and this long after the pause menu closed
constexpr int kMonstersInBox = 4;

eng::PreferencesStore& Prefs() { return eng::Engine::Get().prefs(); }
InitGame* Root() { return InitGame::Instance.Get(); }

eng::SpriteRenderer* RendererOf(eng::SceneObject* o) {
  return o ? o->GetComponentInChildren<eng::SpriteRenderer>(true) : nullptr;
}

// Accepts null, so a level that lacks one of the pictures needs no test at the call.
void SetShown(eng::SpriteRenderer* r, bool shown) {
  if (r) r->SetEnabled(shown);
}

// The end point a marker object stands for; the marker itself goes.
eng::Vec3 TakeMarker(const char* name, eng::Vec3 fallback) {
  eng::SceneObject* marker = eng::FindObject(name);
  if (!marker) {
    eng::Log::Warn("level has no \"", name, "\": the sunrise leaves it where it is");
    return fallback;
  }
  // Copied out by value first, because the transform goes with the marker.
  eng::Vec3 p = marker->transform().position();
  eng::Destroy(marker);
  return p;
}

void PostOwn(std::string_view name, eng::SceneObject* self) { NotificationCenter::getI().postNotification(name, self); }

}  // namespace

// ---- Creation ---------------------------------------------------------------------------------

void LevelController::Awake() {
  // From here on the static slot names this level. The pause, resume, shot, death, next and leave
  // handlers return at once while it is empty, which is how a level being left ignores late
  // notifications.
  levelController = this;
  // The bomb factor of this play, before any bonus reads it.
  if (eliminatorLevel) EliminatorBombsKoeff();
  isSunriseStarted = false;

  InitGame::ValidateBlood();
  // Written for normal levels too, so that one of them clears the flag a boss level has set.
  if (InitGame* root = Root()) root->dontStartMusicWhenValidation = bossLevel;

  ResetLevelOrderCounters();

  if (eng::SceneObject* cannon = eng::FindWithTag("Cannon")) {
    if (CannonController* c = cannon->GetComponent<CannonController>()) {
      _cannonScript = c;
      // Control stays off until the delayed call gives it back. The call is scheduled under a name
      // so that _CancelAndLockCannon can withdraw it when a pause opens within that delay.
      c->canControl = false;
      Invoke("_CanControlCannon", kControlDelay, [this] { _CanControlCannon(); });
    }
  }

  // A box counts as four monsters: 3 monsters and 2 boxes make 11. _DeadMonster takes one off for
  // each death notice and starts the win at zero, so a box has to account for four notices.
  totalMonstersOnTheLevel = static_cast<int>(eng::FindObjectsWithTag("Monster").size()) +
                            kMonstersInBox * static_cast<int>(eng::FindObjectsWithTag("MonstersBox").size());
  _totalMonsters = totalMonstersOnTheLevel;

  // The time scale belongs to the engine and not to the level, so whatever an earlier scene left
  // there is undone here.
  eng::Time::SetTimeScale(1);
  _PrepareBackgrounds();

  if (auto* s = ambientAS.Get()) oldAmbientAsVolume = s->volume;
  if (auto* s = levelControllerAS.Get()) oldLevelAsVolume = s->volume;
  if (auto* s = fireAS.Get()) oldFireAsVolume = s->volume;

  // The run report shows the running level's counters.
  eng::Engine::Get().SetReportSection("level", []() -> nlohmann::json {
    // The lambda captures nothing and looks the level up at each call, so between levels the
    // section is null and does not read a destroyed object.
    LevelController* level = LevelController::levelController.Get();
    if (!level) return nullptr;
    return {{"_totalMonsters", level->_totalMonsters},
            {"totalMonstersOnTheLevel", level->totalMonstersOnTheLevel},
            {"_shotedBombs", level->_shotedBombs},
            {"_collectedBombs", level->_collectedBombs},
            {"_levelPassed", level->_levelPassed},
            {"seconds", level->_secondsPassedFromTheBegginningTheLevel}};
  });
}

// Collects the pictures the sunrise works on and puts them in their night state. A boss level
// takes only the night background, so its other renderer, moon and sun handles stay empty, and
// code using them has to test for null as Update does.
void LevelController::_PrepareBackgrounds() {
  if (bossLevel) {
    _backNightRenderer = RendererOf(eng::FindWithTag("BackNight"));
    return;
  }
  if (eng::SceneObject* backNight = eng::FindWithTag("BackNight")) {
    _backNightRenderer = RendererOf(backNight);
    _backDayRenderer = RendererOf(eng::FindWithTag("BackDay"));
    _skyDayRenderer = RendererOf(eng::FindObject("Sky_day"));
    _skyNightRenderer = RendererOf(eng::FindObject("Sky_night"));
    SetShown(_backNightRenderer.Get(), true);
    SetShown(_skyNightRenderer.Get(), true);
    SetShown(_backDayRenderer.Get(), false);
    SetShown(_skyDayRenderer.Get(), false);
    // A little larger, so that its shakes never show an edge.
    if (eng::SpriteRenderer* sky = _skyNightRenderer.Get())
      sky->transform().SetLocalScale(sky->transform().localScale() * 1.05f);
  }
  // Moon and sun are used only as a pair. If either is missing, neither is kept and the end point
  // markers are not taken from the scene.
  eng::SceneObject* moon = eng::FindObject("theMoon");
  eng::SceneObject* sun = eng::FindObject("theSun");
  if (moon && sun) {
    _theMoon = moon;
    _theSun = sun;
    for (eng::SceneObject* o : {moon, sun})
      for (eng::SpriteRenderer* r : o->GetComponentsInChildren<eng::SpriteRenderer>(true)) r->sortingLayer = "Moon";
    // Only the sun's pictures are switched off. The sun object itself is left as it is, so its
    // position can still serve as the fallback below.
    for (eng::SpriteRenderer* r : sun->GetComponentsInChildren<eng::SpriteRenderer>(true)) r->SetEnabled(false);
    _endPointOfSun = TakeMarker("EndPointForTheSun", sun->transform().position());
    _endPointOfMoon = TakeMarker("EndPointForTheMoon", moon->transform().position());
  }
}

// ---- Start --------------------------------------------------------------------------------------

void LevelController::Start() {
  if (eng::SceneObject* workBack = eng::FindObject("work_back")) eng::Destroy(workBack);

  if (!levelUITemplate.empty()) {
    if (eng::SceneObject* ui = eng::Instantiate(levelUITemplate)) {
      _levelUI = ui;
      // Without this controller the level still runs, but LateUpdate and SleepPauseMenu then open
      // no pause menu, since both ask it whether the pause button is enabled.
      _levelUIController = ui->GetComponentInChildren<LevelUIController>(true);
      if (LevelUIController* hud = _levelUIController.Get()) hud->InitUILevel();
      else eng::Log::Warn("level HUD template ", levelUITemplate.path, " has no LevelUIController");
    }
  }

  _RegisterHandlers(true);

  if (_cannonScript) GameManager::Instance().HandleCloudBombsSync(false);
  _CheckBossLevelIfCanBeStarted();

  eng::Engine::Get().resources().UnloadUnused();
  Invoke("canUseBackButtonAfterLoading", kBackButtonAfterLoading, [this] { canUseBackButtonAfterLoading = true; });

  if (eng::Camera* cam = eng::Camera::main()) cam->orthographicSize = Utils::GetSizeForCamera();

  // Ambience and music: on phones and tablets the break step runs first, except where the
  // player must not wait (boss and rate-me levels, the early levels, the first level after a
  // room or after the rating prompt).
  auto& prefs = Prefs();
  // One true condition is enough to start the sound at once, so the break step needs them all to
  // be false. The order matters for calls: IsBreakLevel is asked only on mobile, and only in
  // levels that are neither boss nor rate-me levels.
  bool direct = !platform::Profile::Get().isMobile || bossLevel || rateMeLevel || !GameManager::Instance().IsBreakLevel() ||
                prefs.GetInt(Constants::ADS_FLAG_1) == 1 || prefs.GetInt(Constants::ADS_FLAG_2) == 1 || skipNextBreakStep;
  if (direct) {
    PlayMusicAmbientInvoke();
  } else {
    // The break step may outlast this level. The callback therefore holds a handle instead of
    // `this`, and does nothing if the level is gone by then.
    eng::Handle<LevelController> self(this);
    GameManager::Instance().RunBreakStep([self] {
      if (LevelController* level = self.Get()) level->PlayMusicAmbientInvoke();
    });
  }
  // The flags excuse a single level start. They are cleared only after `direct` has read them, and
  // the save below keeps them from excusing another start after a restart of the game.
  prefs.SetInt(Constants::ADS_FLAG_1, 0);
  prefs.SetInt(Constants::ADS_FLAG_2, 0);
  skipNextBreakStep = false;

  if (rateMeLevel) prefs.SetInt(Constants::SHOULD_SHOW_RATING_KEY, 1);
  prefs.Save();

  if (eng::SpriteRenderer* back = _backNightRenderer.Get()) oldBackPosition = back->transform().position();
}

// One table serves both directions, so a handler added in Start cannot be forgotten in OnDestroy.
// Removal builds a new Callback from the same object and method, so it depends on the center
// matching callbacks by those two. A new notification needs only a new row.
void LevelController::_RegisterHandlers(bool add) {
  struct Entry {
    std::string_view name;
    void (LevelController::*method)(Sender);
  };
  static const Entry entries[] = {
      {Constants::LEVEL_PAUSE_NOTIFY, &LevelController::_OpenPauseMenu},
      {Constants::LEVEL_RESUME_NOTIFY, &LevelController::_ClosePauseMenu},
      {Constants::NEXT_LEVEL_NOTIFY, &LevelController::_NextLevelHandler},
      {Constants::BACK_TO_LEVEL_SELECTOR_FROM_LEVEL, &LevelController::_BackToLevelSelectorHandler},
      {Constants::SHOOT_CANNON_NOTIFY, &LevelController::_ShootCannonHandler},
      {Constants::MONSTER_DEAD_NOTIFY, &LevelController::_DeadMonster},
      {Constants::EXPLOSION_NOTIFY, &LevelController::_ExplosionOfBomb},
      {Constants::UPDATE_ONE_PIECE_OF_LIVE_NOTIFY, &LevelController::UpdateLifeOfBoss},
  };
  auto& bus = NotificationCenter::getI();
  for (const auto& e : entries) {
    if (add) bus.addCallback(e.name, Callback::Of(this, e.method));
    else bus.removeCallback(e.name, Callback::Of(this, e.method));
  }
}

// ---- Every frame -------------------------------------------------------------------------------

void LevelController::Update() {
  float dt = eng::Time::deltaTime();
  // The level time: game time only (pauses stand still), from the first frame to the win.
  if (!_levelPassed) {
    // The time is summed as a float and floored only for the counter. Summing whole seconds would
    // lose every fraction: a frame of 0.016 s floors to 0, and the counter would never move.
    _levelTime += dt;
    _secondsPassedFromTheBegginningTheLevel = static_cast<int>(std::floor(_levelTime));
  }

  if (_isSunrising) {
    // The night fades by a share of what is left, not in a straight line. With a backLightTime of
    // 3 and frames of 0.02 s, k is 0.02 and alpha goes from 1 to 0.98 to 0.9604. A time of zero or
    // less gives a k of 1, which clears the night in one frame and avoids the division.
    float k = backLightTime > 0 ? dt * 3 / backLightTime : 1.0f;
    for (eng::SpriteRenderer* r : {_backNightRenderer.Get(), _skyNightRenderer.Get()})
      if (r) r->color.a = eng::Lerp(r->color.a, 0.0f, k);
  }

  // A tap counts when it is released, and on touch devices only the first finger is looked at.
  // Once the win panel exists there is nothing left to skip, so taps are then left to the panel.
  if (_canSkipWinProcess && !_winPanel && !bossLevel) {
    bool tapped = platform::Profile::Get().isMobile
                      ? eng::Input::touchCount() > 0 && eng::Input::GetTouch(0).phase == eng::TouchPhase::Ended
                      : eng::Input::GetMouseButtonUp(0);
    if (tapped) _SkipWinProcess();
  }

  // Opening the pause menu changes gameState, so taps on that menu make no sound here.
  if (eliminatorLevel && !_levelPassed && eng::Input::GetMouseButtonUp(0) &&
      GameManager::Instance().gameState == GameState::LEVEL)
    if (eng::SoundSource* tap = eliminatorTapAS.Get()) tap->Play();
}

// R is handled first because ResetLevelByKey has its own conditions and also works on the win
// panel and the pause menu, where the pause tests below would stop it.
void LevelController::LateUpdate() {
  if (eng::Input::GetKeyDown(eng::Key::R)) ResetLevelByKey();
  // A pad's Start pauses as the back key does.
  if (!eng::Input::GetKeyDown(eng::Key::Escape) && !eng::Input::GetPadButtonDown(eng::PadButton::Start)) return;
  // _canResetByBackButton is off while a menu is open and for 1.1 s after it closes, so a quick
  // second press does not bring up a new menu while the old one is still leaving.
  if (!canUseBackButtonAfterLoading || !_canResetByBackButton || _pauseMenu) return;
  GameState state = GameManager::Instance().gameState;
  if (state != GameState::LEVEL && state != GameState::BOSS_LEVEL) return;
  LevelUIController* hud = _levelUIController.Get();
  if (!hud || !hud->IsPauseButtonEnabled()) return;
  eng::Log::Info("back android button pressed");
  // During a boss countdown the key is refused. The test follows the log line, so the log shows
  // the press even then.
  if (bossLevel && !_timerBeforeBossFinished) return;
  if (InitGame* root = Root()) root->PlayUISound(UISoundType::ButtonClick);
  _OpenPauseMenu(&gameObject());
}

// ---- Shots and deaths --------------------------------------------------------------------------

void LevelController::ShootFromHandTap(eng::Vec3 pos, eng::Vec3 /*posVisual*/) {
  if (eliminatorLevel) return;
  CannonController* cannon = _cannonScript.Get();
  // canControl is false for the first 0.3 s, during a pause and once a replay has begun, so taps
  // at those times fire nothing.
  if (cannon && cannon->canControl) cannon->ShootToPoint(pos);
}

void LevelController::_ShootCannonHandler(Sender) {
  // The result is scored at the win: nothing after it counts, or the panel and the store differ.
  if (!levelController || _levelPassed) return;
  ++_shotedBombs;
  if (_cannonScript) GameManager::Instance().HandleCloudBombsSync(false);
}

// Counts down to the win. The count is not matched against the sender: each notice takes one off
// whoever posted it, so a monster has to post its death exactly once. Boss levels do not count
// deaths here.
void LevelController::_DeadMonster(Sender sender) {
  if (!levelController || bossLevel) return;
  _CheckDyingLists(sender);
  // Empty means that no name is known yet. A death without a sender leaves it empty, and the next
  // named one fills it.
  if (_monsterWhoDeadFirst.empty() && sender) _monsterWhoDeadFirst = sender->name();
  ++GameManager::Instance().totalMonstersKilled;
  --_totalMonsters;
  if (_totalMonsters <= 0) {
    if (CannonController* cannon = _cannonScript.Get()) cannon->LevelPassed();
    _LevelPassed();
  }
}

// Awake and _ClosePauseMenu both schedule this call. The early return keeps the cannon of an
// eliminator level locked in both cases.
void LevelController::_CanControlCannon() {
  if (eliminatorLevel) return;
  if (CannonController* cannon = _cannonScript.Get()) cannon->canControl = true;
}

// Locking alone is not enough, because an unlock may still be pending from the start or the last
// resume. A pause 0.1 s after the start would otherwise get its cannon back 0.2 s later, with the
// menu open.
void LevelController::_CancelAndLockCannon() {
  CancelInvoke("_CanControlCannon");
  if (CannonController* cannon = _cannonScript.Get()) cannon->canControl = false;
}

// ---- Pause and resume ----------------------------------------------------------------------------

void LevelController::_OpenPauseMenu(Sender) {
  // A notification, the back key and SleepPauseMenu can each ask for the menu. The handle lets
  // only the first through, so a second menu is never stacked on an open one.
  if (!levelController || _pauseMenu) return;
  eng::SceneObject* menu = pauseMenuTemplateAll.empty() ? nullptr : eng::Instantiate(pauseMenuTemplateAll);
  if (!menu) {
    // Without a menu nothing could resume the level: it is not paused at all.
    eng::Log::Warn("level has no pause menu to open");
    return;
  }
  // The state changes only once the menu exists. From here gameState is PAUSE, which LateUpdate,
  // SleepPauseMenu and the tap sound all take as a reason to do nothing.
  GameManager::Instance().gameState = GameState::PAUSE;
  _pauseMenu = menu;
  if (!eliminatorLevel) _CancelAndLockCannon();
  if (InitGame* root = Root()) {
    root->levelPaused = true;
    root->SetAudioState(true);
  }
  PostOwn(Constants::PAUSE_COUNTER_NOTIFY, &gameObject());
  // A pause notification can arrive within 1.1 s of the last resume, as it does not pass the back
  // key's tests. The pending call must be withdrawn, or it would switch the back key on again
  // under the open menu.
  CancelInvoke("_CanResetByBackButton");
  _canResetByBackButton = false;
  platform::Analytics::Get().CustomEvent("Pause");
}

void LevelController::_ClosePauseMenu(Sender) {
  // Without an open menu there is nothing to resume, so a repeated resume notice changes nothing
  // and schedules no second unlock.
  if (!levelController || !_pauseMenu) return;
  if (_cannonScript) GameManager::Instance().HandleCloudBombsSync(false);
  eng::SceneObject* menu = _pauseMenu.Get();
  // A menu with a PanelBase is left to move out by itself, with the flag set before the move
  // starts. A menu without one is destroyed at once.
  if (PanelBase* panel = menu->GetComponentInChildren<PanelBase>(true)) {
    panel->shouldBeDestroyedWhenDropUp = true;
    panel->MovePanel(false);
  } else {
    eng::Destroy(menu);
  }
  // The handle stands for "paused", not for "the menu object still exists". It is emptied while
  // the panel may still be moving, so a later pause can open a fresh menu.
  _pauseMenu.Reset();
  Invoke("_CanControlCannon", kControlDelay, [this] { _CanControlCannon(); });

  if (InitGame* root = Root()) {
    root->levelPaused = false;
    root->SetAudioState(false);
  }
  PostOwn(Constants::RESUME_COUNTER_NOTIFY, &gameObject());
  if (LevelUIController* hud = _levelUIController.Get()) hud->EnablePauseButton();
  Invoke("_CanResetByBackButton", kBackButtonAfterResume, [this] { _canResetByBackButton = true; });

  _CheckBossLevelIfCanBeStarted();
  CheckSoundsFireAndAmbient();
  // The state is put back last, so the two calls above begin while it is still PAUSE.
  GameManager::Instance().gameState = bossLevel ? GameState::BOSS_LEVEL : GameState::LEVEL;
}

void LevelController::SleepPauseMenu() {
  // The same tests as for the back key, apart from the boss countdown, and without the click
  // sound. If a menu is already open nothing happens, and that menu keeps its drop-in setting.
  if (!canUseBackButtonAfterLoading || !_canResetByBackButton || _pauseMenu) return;
  GameState state = GameManager::Instance().gameState;
  if (state != GameState::LEVEL && state != GameState::BOSS_LEVEL) return;
  LevelUIController* hud = _levelUIController.Get();
  if (!hud || !hud->IsPauseButtonEnabled()) return;
  _OpenPauseMenu(&gameObject());
  hud->DisablePauseButton();
  // Coming back, the menu is simply there: no drop-in.
  if (eng::SceneObject* menu = _pauseMenu.Get())
    if (PanelBase* panel = menu->GetComponentInChildren<PanelBase>(true)) panel->shouldDropDown = false;
}

// ---- Replay, next, leaving ----------------------------------------------------------------------

void LevelController::ResetLevelHandlerFromWinScreen() {
  // Replays the level much as ResetLevelHandler does, but leaves levelPaused and the audio state
  // alone, since those are set by the pause and not by the win.
  InitGame* root = Root();
  if (root) root->ResumeGameFunc();
  GameManager& manager = GameManager::Instance();
  // Only a boss level left unbeaten counts as reset. The manager holds the flag because this
  // controller does not live on into the next attempt.
  if (bossLevel && !_levelPassed) manager.bossLevelWasReseted = true;
  if (!eliminatorLevel)
    if (CannonController* cannon = _cannonScript.Get()) {
      cannon->canControl = false;
      cannon->StopAnimationOfCannon();
    }
  // Cleared only while it still names this level, so that another level which has taken the slot
  // keeps it. Once it is empty, the guarded handlers ignore whatever is posted during the scene
  // change.
  if (levelController == this) levelController = nullptr;
  if (eliminatorLevel) manager._StartCurrentEliminatorLevel();
  else manager._StartCurrentLevel();
}

// Sends the R key to whatever is on top: the win panel, else the pause menu, else the level
// itself. _resetByKey lets one replay through and ignores further presses. The two panels set it
// from their own result, so a replay they refuse can be tried again.
void LevelController::ResetLevelByKey() {
  if (_resetByKey || !canUseBackButtonAfterLoading || levelController != this) return;
  static const std::string kEvent = "Reset Level by key";
  if (eng::SceneObject* win = _winPanel.Get()) {
    if (auto* panel = win->GetComponentInChildren<WinPanelController>()) _resetByKey = panel->ResetWithEvent(kEvent);
    return;
  }
  if (eng::SceneObject* menu = _pauseMenu.Get()) {
    if (auto* pause = menu->GetComponentInChildren<PauseMenuController>()) _resetByKey = pause->ResetWithEvent(kEvent);
    return;
  }
  GameState state = GameManager::Instance().gameState;
  // The win sequence runs on to its panel; a boss waits for its countdown as the pause does.
  if ((state != GameState::LEVEL && state != GameState::BOSS_LEVEL) || _levelPassed) return;
  if (bossLevel && !_timerBeforeBossFinished) return;
  // Asked before _resetByKey is set and before anything is stopped, so a refusal leaves the level
  // running and the key usable.
  if (!CanLeaveFor(ReplayDestination(), "replay")) return;
  _resetByKey = true;
  PlayButtonClick();
  auto& prefs = eng::Engine::Get().prefs();
  // Room 2, level 5 gives "reset cannon level 2-5"; an eliminator level has a single number and no
  // room.
  std::string what = eliminatorLevel
                         ? "reset eliminator level " + std::to_string(prefs.GetInt(Constants::CURRENT_LEVEL_ELIMINATOR_KEY))
                         : "reset cannon level " + std::to_string(prefs.GetInt(Constants::CURRENT_ROOM_KEY)) + "-" +
                               std::to_string(prefs.GetInt(Constants::CURRENT_LEVEL_KEY));
  platform::Analytics::Get().CustomEvent(kEvent, {{"level", what}});
  ResetLevelHandler();
}

// The cannon is stopped and the running-level slot emptied before the new scene is asked for. The
// pause is lifted here as well, so a replay chosen from the pause menu does not carry levelPaused
// or the paused audio state into the scene change.
void LevelController::ResetLevelHandler() {
  InitGame* root = Root();
  if (root) root->ResumeGameFunc();
  GameManager& manager = GameManager::Instance();
  if (bossLevel && !_levelPassed) manager.bossLevelWasReseted = true;
  if (!eliminatorLevel)
    if (CannonController* cannon = _cannonScript.Get()) {
      cannon->canControl = false;
      cannon->StopAnimationOfCannon();
    }
  if (levelController == this) levelController = nullptr;
  if (root) {
    root->levelPaused = false;
    root->SetAudioState(false);
  }
  if (eliminatorLevel) manager._StartCurrentEliminatorLevel();
  else manager._StartCurrentLevel();
}

void LevelController::_NextLevelHandler(Sender) {
  if (!levelController) return;
  // If the prompt is due but does not open, the player goes straight on to the next level. If it
  // does open, this handler ends here, and a later call to ActualNextLevel has to do the rest.
  if (ShouldOpenRatingPrompt() && OpenRatingPrompt()) return;
  ActualNextLevel();
}

void LevelController::ActualNextLevel() {
  if (eliminatorLevel) {
    GameManager::Instance().StartNextEliminatorLevel();
    return;
  }
  // For a cannon level the level selector is the answer only when the following scene is not
  // shipped, so this comparison means "there is nothing to go on to".
  if (NextLevelDestination() == Constants::SCENE_LEVEL_SELECTOR) {
    eng::Log::Info("the level after this one is not in this build: back to the level list");
    _BackToLevelSelectorHandler(&gameObject());
    return;
  }
  GameManager::Instance().StartNextLevel();
}

// Only names the scene and changes nothing. Level 3 of room 2 leads to level 4 of room 2 as long
// as a room has more than 3 levels, and the last level of a room leads to the boss video. An
// eliminator level leads to the number after it. Where that is past the last one, or the scene is
// not shipped, the matching selector is returned.
std::string LevelController::NextLevelDestination() const {
  auto& prefs = eng::Engine::Get().prefs();
  if (eliminatorLevel) {
    int next = prefs.GetInt(Constants::CURRENT_LEVEL_ELIMINATOR_KEY) + 1;
    std::string scene = Utils::EliminatorSceneName(next);
    return next <= Constants::ELIMINATOR_LEVELS && SceneShipped(scene) ? scene
                                                                       : std::string(Constants::SCENE_ELIMINATOR_SELECTOR);
  }
  int room = prefs.GetInt(Constants::CURRENT_ROOM_KEY), level = prefs.GetInt(Constants::CURRENT_LEVEL_KEY);
  std::string scene = level < Constants::LEVELS_IN_ROOM ? Utils::LevelSceneName(room, level + 1)
                                                        : std::string(Constants::SCENE_VIDEO_BOSS);
  return SceneShipped(scene) ? scene : std::string(Constants::SCENE_LEVEL_SELECTOR);
}

// Built from the stored room and level numbers, so it follows the preferences and not the scene
// that is loaded.
std::string LevelController::ReplayDestination() const {
  auto& prefs = eng::Engine::Get().prefs();
  if (eliminatorLevel) return Utils::EliminatorSceneName(prefs.GetInt(Constants::CURRENT_LEVEL_ELIMINATOR_KEY));
  return Utils::LevelSceneName(prefs.GetInt(Constants::CURRENT_ROOM_KEY), prefs.GetInt(Constants::CURRENT_LEVEL_KEY));
}

std::string LevelController::LevelListDestination() const {
  return std::string(eliminatorLevel ? Constants::SCENE_ELIMINATOR_SELECTOR : Constants::SCENE_LEVEL_SELECTOR);
}

// A caller should ask this before it changes any state, because false means that the current level
// simply goes on.
bool LevelController::CanLeaveFor(const std::string& scene, std::string_view button) {
  if (SceneShipped(scene)) return true;
  // Fading into a scene that cannot load would leave a screen whose buttons do nothing.
  eng::Log::Warn("\"", button, "\" leads to the scene ", scene, ", which is not in this build: staying");
  return false;
}

void LevelController::_BackToLevelSelectorHandler(Sender) {
  if (!levelController) return;
  InitGame* root = Root();
  if (root) root->ResumeGameFunc();
  if (eliminatorLevel) {
    if (root) root->FadeInFadeOutAndLoadScene(std::string(Constants::SCENE_ELIMINATOR_SELECTOR), nullptr);
  } else {
    // A cannon level only posts a notification and leaves the scene change to whoever listens,
    // while the eliminator branch asks for its scene directly.
    PostOwn(Constants::BACK_TO_LEVEL_SELECTOR_NOTIFY, &gameObject());
  }
  // The slot is emptied first, which silences the guarded handlers until OnDestroy takes them off
  // the notification center.
  if (levelController == this) levelController = nullptr;
  eng::Destroy(this);
}

// ---- Destruction -----------------------------------------------------------------------------------

void LevelController::OnDestroy() {
  // The next level's Awake may already have claimed the slot by now, and clearing it without the
  // test would leave that level's handlers deaf.
  if (levelController == this) levelController = nullptr;
  if (InitGame* root = Root()) {
    root->levelPaused = false;
    // This is the value a pause passes, so it replaces the false that a resume or a replay passed
    // earlier.
    root->SetAudioState(true);
  }
  // The callbacks are bound to this object, so they have to come off before it is gone.
  _RegisterHandlers(false);
}

}  // namespace game
