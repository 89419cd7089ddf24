#pragma once
// The application root: a component of the first scene that makes itself the one shared root,
// survives every scene load, owns the loading screen, the music and interface sound sources and
// the cloud-merge state, runs the one-second global counter, pauses and resumes game time for the
// pause menu, and answers the application going to the background and coming back.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/mixer.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/ui/font.h"
#include "game/progress/save_dictionary.h"
#include "game/services/audio_types.h"

namespace eng {
class Camera;
class Texture;
class SoundSource;
}  // namespace eng

namespace game {

class LoadingScreenController;

class InitGame : public eng::Component {
 public:
  using Sender = eng::SceneObject*;

  // The shared root; empty until the first root has set itself up.
  static inline eng::Handle<InitGame> Instance;
  // Empties Instance (tests only).
  static void ResetForTests();

  // ---- Set in the scene ---------------------------------------------------------------------
  eng::Handle<LoadingScreenController> loadingScreenController;
  std::vector<std::string> animFiles;  // animation files handed to the store at start-up
  eng::FontRef arialFont;              // the alternative font, for texts that ask for it

  // ---- Found at set-up ------------------------------------------------------------------------
  eng::Handle<eng::Camera> cameraGame;

  // The last loaded level background pictures and their names; they outlive scene changes.
  std::string loadedBackOfLevelName;
  std::string loadedBackOfLevelDayName;
  std::shared_ptr<eng::Texture> loadedTextureBackOfLevel;
  std::shared_ptr<eng::Texture> loadedTextureBackOfLevelDay;

  // ---- Lifecycle ------------------------------------------------------------------------------
  void Awake() override;
  void OnEnable() override;
  void OnApplicationPause(bool paused) override;

  // The root's set-up (run when its object is created).
  void Init();
  // Runs the action once after `pDelay` seconds of game time. One slot: a timer that fires runs
  // whatever action the slot holds at that moment.
  void InvokeCall(std::function<void()> pAction, float pDelay);
  void FadeInFadeOutAndLoadScene(const std::string& sceneName, std::function<void()> pAfter);
  // As "RESUME_COUNTER_NOTIFY".
  void ResumeGameFunc();
  // Blood colour from the stored red-blood setting.
  static void ValidateBlood();

  void _CounterUpdate();
  void _PauseGame(Sender sender);
  void _ResumeGame(Sender sender);
  void _StopAllCounters();

  // ---- Audio director (audio_director.cpp) ----------------------------------------------------
  eng::Handle<eng::SoundSource> musicAS;
  eng::Handle<eng::SoundSource> uiSoundsAS;
  // Mixer snapshots (content/mixer.json).
  eng::MixerSnapshotRef allEnableSnapshot{"allEnable"};
  eng::MixerSnapshotRef allEnablePausedSnapshot{"allEnablePaused"};
  eng::MixerSnapshotRef UIOnGameOnMusicOffSnapshot{"UIOnGameOnMusicOff"};
  eng::MixerSnapshotRef UIOnGameOnMusicOffPausedSnapshot{"UIOnGameOnMusicOffPaused"};
  eng::MixerSnapshotRef UIOnGameOffMusicOnSnapshot{"UIOnGameOffMusicOn"};
  eng::MixerSnapshotRef UIOnGameOffMusicOnPausedSnapshot{"UIOnGameOffMusicOnPaused"};
  eng::MixerSnapshotRef AllOffSnapshot{"AllOff"};
  std::vector<UIAudioClip> uiAudioClips;
  std::vector<MusicAudioClip> musicAudioClips;
  float maxMusicVolume = 1;
  std::shared_ptr<eng::SoundClip> tempAudioClip;
  bool musicOn = true;
  bool uiSoundsOn = true;
  bool gameSoundsOn = true;
  bool levelPaused = false;
  bool dontStartMusicWhenValidation = false;

  void InitAudio();
  void PlayMusic(MusicType pMusicType, bool pInstant);
  void PreloadMusic(MusicType pMusicType);
  void PlayMenuMusicAfterPause(float pPause);
  void StopMusicDelay();
  void PlayUISound(UISoundType pUISoundName);
  void SetAudioState(bool pInstant);
  void PauseAudio();
  void SetMusicAndSoundFromSettings();
  void SetMusicAndSoundFromSettingsWithDelay(float delay);
  void MusicSwitchHandler();
  void SoundSwitchHandler();
  // A level start from a selector: the music stops and its source forgets the clip.
  void StopMusicAndClearClip();
  // Whether another application's music is playing; never on this platform.
  static bool IsIpodMusicPlaying() { return false; }
  // The snapshot for the current switches.
  const eng::MixerSnapshotRef& ChooseSnapshot() const;

  // ---- Cloud merge (init_game_cloud.cpp) -----------------------------------------------------
  std::string tempFromCloud;
  SaveDictionary tempHtableFromCloud;
  bool isShowingIcloudMessage = false;
  bool combineSettingsCloudFlags = true;
  static void SyncCloud();
  void GetCombinedWithLocalStringWithCloudString(const std::string& pString);
  void GotSomethingFromCloud();
  bool CheckIfThereIsChangesInCloud();
  // Answers of the cloud question, called back by name.
  void iCloudMessageOk();
  void iCloudMessageNo();
  void EmptyMethod();
  void UseCloudSendInCloud();
  void ApplyFromCloudSettingsFlags();
  void ApplyFlagFromCloud(const std::string& key);
  void ApplyStringForCloudSaves(bool send);
  static void SendCombinedLocalAndCloudStrings(const std::string& pString);
  void NativeCodeCanUseCloud();
  void NativeCodeCanTUseCloud();

  // ---- Platform hooks for rating and local notifications (game_manager_social.cpp) -----------
  static void ShowRatingIosPopup();
  static bool CanShowNativeRatingWindow();
  static void RegisterLocalNotifications();
  static void CancelAllLocalNotify();
  static void SetShceduledNotify(const std::string& pTitle, const std::string& pText, int pSeconds);

 private:
  void _StartGameTimeCounter();
  eng::Routine _RealTimeCounterLoop();
  eng::Routine _MusicFade(std::shared_ptr<eng::SoundClip> clip);

  std::function<void()> _actionForInvoke;
  eng::RoutineHandle _realTimeCounter;
  eng::RoutineHandle _musicFade;
  bool _audioInited = false;
};

}  // namespace game
