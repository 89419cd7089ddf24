/*
 * Sets up the application root and runs its clock. Awake leads to Init, which claims the shared
 * Instance, makes the object outlive scene loads, loads the main menu if the game manager was not
 * yet set up, starts the one-second counter and subscribes to the pause and resume notifications;
 * OnEnable then sets up the audio once. The counter has two forms, a repeating invoke while the
 * game runs and a real-time routine while it is paused, and each switch stops both before starting
 * one. Going to the background and returning pass through OnApplicationPause, which stores
 * progress and preferences.
 */
#include "game/core/init_game.h"

#include "engine/base/log.h"
#include "engine/audio/sound_clip.h"
#include "engine/audio/sound_source.h"
#include "engine/render/camera.h"
#include "engine/scene/engine.h"
#include "engine/scene/reflection.h"
#include "game/animation/animations_storage.h"
#include "game/core/constants.h"
#include "game/core/game_manager.h"
#include "game/core/level_controller_base.h"
#include "game/core/loading_screen_controller.h"
#include "game/core/notification_center.h"
#include "game/core/screen_links.h"
#include "game/core/utils.h"

namespace game {

TC_REGISTER_COMPONENT(InitGame) {
  // These strings are lookup names: the cloud question, for example, names its answers
  // "iCloudMessageOk" and "iCloudMessageNo", so renaming a method here means renaming it there
  // too.
  t.Field("loadingScreenController", &InitGame::loadingScreenController)
      .Field("animFiles", &InitGame::animFiles)
      .Field("arialFont", &InitGame::arialFont)
      .Field("musicAS", &InitGame::musicAS)
      .Field("uiSoundsAS", &InitGame::uiSoundsAS)
      .Field("allEnableSnapshot", &InitGame::allEnableSnapshot)
      .Field("allEnablePausedSnapshot", &InitGame::allEnablePausedSnapshot)
      .Field("UIOnGameOnMusicOffSnapshot", &InitGame::UIOnGameOnMusicOffSnapshot)
      .Field("UIOnGameOnMusicOffPausedSnapshot", &InitGame::UIOnGameOnMusicOffPausedSnapshot)
      .Field("UIOnGameOffMusicOnSnapshot", &InitGame::UIOnGameOffMusicOnSnapshot)
      .Field("UIOnGameOffMusicOnPausedSnapshot", &InitGame::UIOnGameOffMusicOnPausedSnapshot)
      .Field("AllOffSnapshot", &InitGame::AllOffSnapshot)
      .Field("uiAudioClips", &InitGame::uiAudioClips)
      .Field("musicAudioClips", &InitGame::musicAudioClips)
      .Method("ResumeGameFunc", &InitGame::ResumeGameFunc)
      .Method("MusicSwitchHandler", &InitGame::MusicSwitchHandler)
      .Method("SoundSwitchHandler", &InitGame::SoundSwitchHandler)
      .Method("SetMusicAndSoundFromSettings", &InitGame::SetMusicAndSoundFromSettings)
      // The platform side answers and reports cloud availability by these names.
      .Method("iCloudMessageOk", &InitGame::iCloudMessageOk)
      .Method("iCloudMessageNo", &InitGame::iCloudMessageNo)
      .Method("EmptyMethod", &InitGame::EmptyMethod)
      .Method("NativeCodeCanUseCloud", &InitGame::NativeCodeCanUseCloud)
      .Method("NativeCodeCanTUseCloud", &InitGame::NativeCodeCanTUseCloud)
      .Method("GetCombinedWithLocalStringWithCloudString", &InitGame::GetCombinedWithLocalStringWithCloudString);
}

namespace {
constexpr const char* kCounterInvoke = "_CounterUpdate";
}

void InitGame::ResetForTests() { Instance.Reset(); }

void InitGame::Awake() { Init(); }

void InitGame::OnEnable() {
  // Init has to run first, since it sets Instance; a second root fails the identity check and
  // leaves the audio alone. The flag keeps a later disable and enable from setting the audio up
  // again.
  if (_audioInited || Instance.Get() != this) return;
  _audioInited = true;
  InitAudio();
}

void InitGame::Init() {
  // A second root stops here, so it starts no counter, subscribes to nothing and is not kept
  // across scene loads.
  if (Instance) return;
  Instance = this;

  if (eng::Transform* child = transform().Find("Camera")) {
    if (auto* camera = child->gameObject().GetComponent<eng::Camera>()) {
      cameraGame = camera;
      camera->orthographicSize = Utils::GetSizeForCamera();
    }
  }
  // Must come before the main menu is loaded below, or that load could destroy the root with its
  // scene.
  eng::DontDestroyOnLoad(&gameObject());

  if (!GameManager::inited) {
    GameManager::Instance();
    eng::Engine::Get().scenes().LoadScene(std::string(Constants::SCENE_MAIN_MENU));
  }
  for (const auto& file : animFiles) AnimationsStorage::InitAnimations(file);

  _StartGameTimeCounter();
  NativeCodeCanUseCloud();

  auto& bus = NotificationCenter::getI();
  bus.addCallback(Constants::PAUSE_COUNTER_NOTIFY, Callback::Of(this, &InitGame::_PauseGame));
  bus.addCallback(Constants::RESUME_COUNTER_NOTIFY, Callback::Of(this, &InitGame::_ResumeGame));
}

void InitGame::InvokeCall(std::function<void()> pAction, float pDelay) {
  _actionForInvoke = std::move(pAction);
  Invoke("InvokeCall", pDelay, [this] {
    if (_actionForInvoke) _actionForInvoke();
  });
}

void InitGame::FadeInFadeOutAndLoadScene(const std::string& sceneName, std::function<void()> pAfter) {
  if (LoadingScreenController* screen = loadingScreenController.Get()) {
    screen->FadeCloseOpenScene(sceneName, std::move(pAfter));
    return;
  }
  eng::Log::Warn("the root has no loading screen: loading ", sceneName, " without a fade");
  eng::Engine::Get().scenes().LoadScene(sceneName);
}

// Only a stored 1 selects BLOOD_COLOR; 0 or any other number gives NO_BLOOD_COLOR.
void InitGame::ValidateBlood() {
  GameManager& manager = GameManager::Instance();
  manager.bloodColor = eng::Engine::Get().prefs().GetInt(Constants::RED_BLOOD_STATE_KEY) == 1 ? Constants::BLOOD_COLOR
                                                                                             : Constants::NO_BLOOD_COLOR;
}

// ---- The global counter -------------------------------------------------------------------

void InitGame::_CounterUpdate() {
  // Runs once per tick of either counter, so listeners keep hearing it while the game is paused.
  // An open options panel also gets its cloud button refreshed within about a second of a change.
  NotificationCenter::getI().postNotification(Constants::UPDATE_GLOBAL_TIME_COUNTER, &gameObject());
  if (OptionsPanelControllerBase* options = OptionsPanelControllerBase::Instance.Get()) options->ValidateICloudButton();
}

void InitGame::_StartGameTimeCounter() {
  // First tick at once, then one every second. The name is the one _StopAllCounters cancels by, so
  // both must use the same constant.
  InvokeRepeating(kCounterInvoke, 0, 1, [this] { _CounterUpdate(); });
}

void InitGame::_StopAllCounters() {
  CancelInvoke(kCounterInvoke);
  if (_realTimeCounter) StopRoutine(_realTimeCounter);
  // Emptying the handle keeps the next call from trying to stop a routine that has already been
  // stopped.
  _realTimeCounter = {};
}

eng::Routine InitGame::_RealTimeCounterLoop() {
  for (;;) {
    // Waits in real time, so it still ticks at time scale 0, where waits in game time stand still.
    co_await eng::RealSeconds(1);
    _CounterUpdate();
  }
}

void InitGame::_PauseGame(Sender) {
  // Stopping both counters first means that two pauses in a row still leave one real-time loop,
  // not two ticks a second.
  _StopAllCounters();
  eng::Time::SetTimeScale(0);
  _realTimeCounter = StartRoutine(_RealTimeCounterLoop());
}

void InitGame::_ResumeGame(Sender) {
  // Ends the real-time loop before the repeating invoke starts again; with both alive, listeners
  // would count each second twice.
  _StopAllCounters();
  _StartGameTimeCounter();
  eng::Time::SetTimeScale(1);
}

void InitGame::ResumeGameFunc() { _ResumeGame(nullptr); }

// ---- The application in the background ----------------------------------------------------

void InitGame::OnApplicationPause(bool paused) {
  // Any root other than the shared one ignores the event, so the level and the store are handled
  // once.
  if (Instance.Get() != this) return;
  auto& prefs = eng::Engine::Get().prefs();
  if (paused) {
    eng::Log::Info("Pause");
    // The level goes to its pause menu before the save, so anything it writes to the preferences
    // on the way is included.
    if (LevelControllerBase* level = LevelControllerBase::Running()) level->SleepPauseMenu();
    prefs.Save();
    return;
  }
  eng::Log::Info("Unpause");
  GameManager& manager = GameManager::Instance();
  manager.StoreSaveDictionary();
  LevelControllerBase* level = LevelControllerBase::Running();
  // The thanks are shown only if a level is running, it has marked that it expects this return,
  // and the native rating window is not in use.
  if (level && level->returnInGameToShowThanksForRating && !manager.canShowNativeRating) level->ThanksForRating();
  prefs.Save();
}

}  // namespace game
