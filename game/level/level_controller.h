#pragma once
// The one controller of every level scene. It sets the level up when the scene opens, keeps the
// level's counters (monsters left, bombs shot, bombs collected, seconds played), answers the
// level's notifications (pause, resume, shot, monster death, explosion, next, back), and when
// the last monster dies runs the win: a night-to-day sunrise that ends in the win panel, with the
// result handed to the progress model. Boss levels add a start countdown and end with a slowed
// camera focus on the dying boss. It also owns the level's own sounds (ambience, fire, the win
// jingle, pre-boss music), the background shakes and the bookkeeping of the level's hidden
// achievement conditions.
//
// Every level actor reaches the running level through `LevelController::levelController`, which
// is empty outside a level; an actor step that needs it then does nothing.
#include <functional>
#include <string>
#include <vector>

#include "engine/audio/sound_clip.h"
#include "engine/base/math.h"
#include "engine/scene/field_codec.h"
#include "engine/scene/handle.h"
#include "engine/time/routine.h"
#include "game/core/level_controller_base.h"

namespace eng {
class SceneObject;
class SoundSource;
class SpriteRenderer;
}  // namespace eng

namespace game {

class CannonController;
class LastTouchController;
class LevelUIController;

// The level's ambience loop.
enum class AmbientType { NIGHT_1 = 0, NIGHT_2 = 1, WIND = 2, RAIN = 3, VOLCANO = 4 };
TC_ENUM_NAMES(AmbientType, {"NIGHT_1", AmbientType::NIGHT_1}, {"NIGHT_2", AmbientType::NIGHT_2},
              {"WIND", AmbientType::WIND}, {"RAIN", AmbientType::RAIN}, {"VOLCANO", AmbientType::VOLCANO})

class LevelController;

// The running level as a LevelController: reads the manager's running level and is empty when
// there is none (or when the running one is some other kind of level controller).
struct RunningLevelController {
  LevelController* Get() const;
  LevelController* operator->() const { return Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(const LevelController* other) const { return Get() == other; }
  RunningLevelController& operator=(LevelController* level);
  RunningLevelController& operator=(std::nullptr_t) { return *this = static_cast<LevelController*>(nullptr); }
  void Reset() { *this = nullptr; }
};

class LevelController : public LevelControllerBase {
 public:
  using Sender = eng::SceneObject*;

  static inline RunningLevelController levelController;
  // The next level start skips the break step (set by the rating prompt).
  static inline bool skipNextBreakStep = false;

  // ---- Set in the scene ---------------------------------------------------------------------
  AmbientType ambientType = AmbientType::NIGHT_1;
  bool rateMeLevel = false;
  eng::TemplateRef levelUITemplate;
  eng::TemplateRef pauseMenuTemplateAll;
  eng::TemplateRef winPanelTemplate;
  eng::TemplateRef panelFreeBombsGivenTemplate;
  eng::TemplateRef panelThanksForRatingTemplate;
  eng::TemplateRef panelRatingTemplate;
  float moonTime = 1.5f;  // the moon sets over it; the sun waits as long before it rises
  float sunTime = 1.5f;
  float delayBeforeBackLight = 1.5f;  // sunrise start to daylight
  float backLightTime = 1;            // time constant of the night layers' fade
  float pauseAfterlastDeadBeforeSunrise = 3;
  float pauseBeforeCanSkipWinningProcess = 1.5f;
  float pauseAfterStartBackLightBeforeWinPanel = 4;
  bool tutorialLevel = false;  // the cannon takes no direct touches; the tutorial hands fire it
  eng::TemplateRef lastTouchTemplate;
  float scaleForPauseButtonArea = 1;
  bool bossLevel = false;

  // Sounds.
  eng::Handle<eng::SoundSource> levelControllerAS;  // the win jingle
  eng::Handle<eng::SoundSource> ambientAS;
  eng::Handle<eng::SoundSource> preBossMusicAS;
  eng::Handle<eng::SoundSource> fireAS;
  eng::Handle<eng::SoundSource> eliminatorTapAS;
  eng::SoundClipRef winKoko;
  eng::SoundClipRef night_1_ambient_clip;
  eng::SoundClipRef night_2_ambient_clip;
  eng::SoundClipRef wind_ambient_clip;
  eng::SoundClipRef rain_ambient_clip;
  eng::SoundClipRef volcano_ambient_clip;
  float speedOfStopAS = 0.05f;  // volume taken off per fade step

  // Hidden achievement conditions: the press-count condition ("PC") and the condition
  // property ("CP").
  bool isPCEnable = false;
  int countForAchievmentPC = 0;
  std::string achievementKeyPC;
  int forPressChangingPC = 0;  // press drops in this play
  bool isCPEnable = false;
  bool propertyCP = false;
  std::vector<eng::Handle<eng::SceneObject>> actionObjectCPTrue;
  std::vector<eng::Handle<eng::SceneObject>> actionObjectCPFalse;
  std::vector<eng::Handle<eng::SceneObject>> dyingObjectCPTrue;
  std::vector<eng::Handle<eng::SceneObject>> dyingObjectCPFalse;
  std::vector<eng::Handle<eng::SceneObject>> liveAfterCompleteObjectCPTrue;
  std::string nameMonsterToCheck;
  std::string _monsterWhoDeadFirst;
  std::string achievementKeyCP;

  // ---- Runtime ------------------------------------------------------------------------------
  eng::Handle<LevelUIController> _levelUIController;
  int totalMonstersOnTheLevel = 0;
  int _totalMonsters = 0;
  eng::Handle<eng::SpriteRenderer> _backNightRenderer, _backDayRenderer, _skyDayRenderer, _skyNightRenderer;
  eng::Handle<eng::SceneObject> _theMoon, _theSun;
  eng::Vec3 _endPointOfSun{}, _endPointOfMoon{};
  eng::Handle<CannonController> _cannonScript;
  eng::Handle<eng::SceneObject> _levelUI, _pauseMenu, _winPanel;
  eng::Handle<eng::SceneObject> _rainObject;
  // The last-touch marker, made by the cannon at the first counted shot.
  eng::Handle<LastTouchController> lastTouchController;
  bool _isSunrising = false;
  bool _levelPassed = false;
  bool _canSkipWinProcess = false;
  bool _winProcessWasSkipped = false;
  bool _canResetByBackButton = true;
  bool canUseBackButtonAfterLoading = false;
  bool _isBossLevelStarted = false;
  bool _timerBeforeBossFinished = false;
  float _delayForTimerSeconds = 1;
  eng::Vec3 oldBackPosition{};
  float oldAmbientAsVolume = 1, oldLevelAsVolume = 1, oldFireAsVolume = 1;
  bool _levelHasFire = false;

  bool isSunriseStarted = false;  // the sunrise has begun

  // ---- Lifecycle ----------------------------------------------------------------------------
  void Awake() override;
  void Start() override;
  void Update() override;
  void LateUpdate() override;
  void OnDestroy() override;

  // ---- Called by other parts ----------------------------------------------------------------
  // The tutorial hand's shot: fires the cannon at pos when it has control (never in eliminator levels).
  void ShootFromHandTap(eng::Vec3 pos, eng::Vec3 posVisual);
  void CollectEliminatorBomb(int n) { _collectedBombs += n; }
  int GetCollectedBombs() const { return _collectedBombs; }
  int GetShotedBombs() const { return _shotedBombs; }
  bool IsLevelPassed() const { return _levelPassed; }
  bool GetWinProcessWasSkipped() const { return _winProcessWasSkipped; }
  // The boss died at pos: the slowed camera focus, then the win. `duration` is not used.
  void BigBossDead(eng::Vec3 pos, float duration);
  // Replay from the pause menu; from the win panel (without the audio steps).
  void ResetLevelHandler();
  void ResetLevelHandlerFromWinScreen();
  void SleepPauseMenu() override;
  void ThanksForRating() override;
  void ActionAfterLevelOpens() override {}
  // The rating prompt's end: the next level.
  void CloseRating();
  // The next level, or the level list when the next level is not in this build (the room is
  // finished for now).
  void ActualNextLevel();

  // Where each way out of the level leads: the scene "next" loads (the level list when the next
  // level is not in this build), the scene a replay loads, and the level list.
  std::string NextLevelDestination() const;
  std::string ReplayDestination() const;
  std::string LevelListDestination() const;
  // Whether the scene ships; when it does not, the button named `button` logs that it stays.
  static bool CanLeaveFor(const std::string& scene, std::string_view button);

  // Hidden conditions: stores 1 under the key of each condition met (the win panel calls it).
  void CheckSpecialAchievements();
  // A reporter's action (cannon shot, button, press message, mechanism catch): the action lists.
  void ReportActionCP(eng::SceneObject* object);
  // A break (brick, wall, glass, barrel, blob, box): the dying lists, and the object's survivor
  // entry is emptied.
  void ReportDyingCP(eng::SceneObject* object);
  // A press dropped.
  void ReportPressDropPC() { ++forPressChangingPC; }

  // Sounds and shakes.
  void PlayMusicAmbientInvoke();
  void PlayAmbientAndMusic();
  void PlayAmbientAS();
  void PlayFireAS();
  void PlayLevelAS();
  void StopAmbientAs();
  void StopFireAs();
  void StopLevelAs();
  void StopAmbient();
  void SetLevelHasFire();
  void SetRainObject(eng::SceneObject* obj) { _rainObject = obj; }
  void CheckSoundsFireAndAmbient();
  void ShakeBackground();
  void ShakeSky();
  void ShakeHealthBar();

  // ---- Notification handlers ----------------------------------------------------------------
  void _OpenPauseMenu(Sender sender);
  void _ClosePauseMenu(Sender sender);
  void _NextLevelHandler(Sender sender);
  void _BackToLevelSelectorHandler(Sender sender);
  void _ShootCannonHandler(Sender sender);
  void _DeadMonster(Sender sender);
  void _ExplosionOfBomb(Sender sender);
  void UpdateLifeOfBoss(Sender sender);

  // ---- The win and the boss start -----------------------------------------------------------
  void _LevelPassed();
  void _Sunrise();
  void _BacksDay();
  void _SkipWinProcess();
  void _ShowWinPanel();
  void _CheckBossLevelIfCanBeStarted();
  void _StartBossLevel();
  void _StartBossAfterTimer();
  void _StartBossLevelMusic();
  void _MaskFadeIn();
  void _CanControlCannon();

  // The rating prompt (opened by "next" after a rate-me level, once).
  bool ShouldOpenRatingPrompt() const;
  // False when this build has no rating prompt panels; "next" then goes straight on.
  bool OpenRatingPrompt();

  // Seconds of game time played so far (pauses excluded), until the win.
  float levelTime() const { return _levelTime; }

 private:
  void _RegisterHandlers(bool add);
  // A death against the dying lists (a monster's death leaves the survivor list alone).
  void _CheckDyingLists(eng::SceneObject* object);
  void _PrepareBackgrounds();
  void _CancelAndLockCannon();
  void _OpenRatingPanel();
  void _DisappearRain();
  eng::Routine _BossCountdown();
  eng::Routine _FadeOutSource(eng::Handle<eng::SoundSource> source);
  void _PlaySource(eng::Handle<eng::SoundSource>& source, eng::RoutineHandle& fade, float volume);
  void _FadeSource(eng::Handle<eng::SoundSource>& source, eng::RoutineHandle& fade);
  void _ShakeNightBack();

  float _levelTime = 0;
  eng::RoutineHandle _ambientFade, _fireFade, _levelFade;
  eng::RoutineHandle _countdown;
  eng::Handle<eng::SceneObject> _ratingPanel;
  eng::Handle<eng::SceneObject> _thanksBox;
};

// Every per-class drawing-order counter of level actors back to its level-start value.
void ResetLevelOrderCounters();

}  // namespace game
