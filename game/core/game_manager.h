#pragma once
// The game-wide manager: a plain object created on first use and never destroyed. Its start-up
// prepares stored progress, tuning values, localization, sprite atlases and the platform game
// service, and registers the navigation handlers. It holds the game state, the save dictionary
// and the progress operations.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/math.h"
#include "engine/render/device_facts.h"
#include "game/core/game_state.h"
#include "game/core/info_data.h"
#include "game/progress/save_dictionary.h"

namespace eng {
class SceneObject;
class SoundSource;
}  // namespace eng

namespace platform {
struct SavedGameMetadata;
}

namespace game {

class GameManager {
 public:
  using Sender = eng::SceneObject*;

  // The singleton; the first call creates it and runs its start-up. A call made during the
  // start-up gets the object being started.
  static GameManager& Instance();
  static inline GameManager* instance = nullptr;
  static inline bool inited = false;
  // Forgets the singleton, so that the next Instance() starts a fresh one (tests only).
  static void ResetForTests();

  // Start-up options from the command line, read by the start-up.
  static inline bool forceLowDevice = false;
  // The scene file the run was started from (outside the content tree), which the start-up
  // brings back after the first scene instead of a scene by name.
  static inline std::filesystem::path startedSceneFile;
  // Low devices keep the small sprites and skip the high-resolution sheets.
  static bool IsLowDevice(const eng::DeviceFacts& device);

  GameManager();
  ~GameManager();
  GameManager(const GameManager&) = delete;
  GameManager& operator=(const GameManager&) = delete;

  // ---- State -------------------------------------------------------------------------------
  GameState gameState = GameState::MAIN_MENU;
  GameState gameStateTemp = GameState::MAIN_MENU;  // kept by the break step
  eng::Color bloodColor;
  bool isLowDevice = false;
  bool canShowNativeRating = true;
  std::vector<InfoData> infoPageData;
  int totalRoomsCount = 0;
  bool bossLevelWasReseted = false;

  // ---- Start-up ----------------------------------------------------------------------------
  void InitGameManager();
  void ContinueLoadGameManager();
  void _PrepareInfoPage();
  // Saves the store and quits the application.
  void QuitGameHandler();

  // ---- Navigation (the six handlers are registered at start-up and never removed) ----------
  void _PlayGameHandler(Sender sender);
  void _BackToTheMainMenuFromRoomSelector(Sender sender);
  void _BackToRoomSelectorFromLevelSelector(Sender sender);
  void _RoomOpened(Sender sender);
  void _StartLevel(Sender sender);
  void _BackToLevelSelectorFromLevel(Sender sender);
  void _OpenRoomSelectorFromMainMenu();
  void _LoadLevelSelector();
  void ActionAfterOpenLevel();

  // The break step before most level starts: pauses the game and its sound, runs the action,
  // and puts state, time and sound back.
  void RunBreakStep(std::function<void()> pAction);
  void _EndBreakStep();
  bool IsBreakLevel() const;

  // ---- Stored progress and the save dictionary ----------------------------------------------
  SaveDictionary deviceDataSaves;
  void _InitSaves();
  void InitProgress();
  void ClearProgress();
  // Writes an integer into the store and into the save dictionary.
  void SetSyncedInt(std::string_view key, int32_t value);
  // Sets "ICLOUD_SAVES_KEY" to the dictionary's text (the caller saves the store).
  void StoreSaveDictionary();

  // ---- Level progress and scoring -----------------------------------------------------------
  int totalMonstersKilled = 0;
  bool resultWasImproved = false;
  int totalEliminstorLevels = 60;
  void LevelPassed();
  void StartNextLevel();
  void StartNextEliminatorLevel();
  void _StartCurrentLevel();
  void _StartCurrentEliminatorLevel();
  void StartEliminatorLevel();

  // ---- Audio helpers ------------------------------------------------------------------------
  // Plays the source if there is one.
  void PlaySound(eng::SoundSource* pAS);
  // Draws two switch buttons from the stored music and sound settings.
  void ValidateMusicSoundButtons(eng::SceneObject* musicButton, eng::SceneObject* soundButton);

  // ---- Cloud save (implemented with the cloud merge, init_game_cloud.cpp) -------------------
  bool nativeCloudAvailabilityFlag = false;
  bool isSyncing = false;
  std::shared_ptr<platform::SavedGameMetadata> gameTemp;  // the saved game last opened
  void SyncOrInitGP();
  void SyncCloudAndroid();
  void SendToCloudBack(const std::string& pString);
  void ClearCloudProgress();
  void HandleCloudBombsSync(bool sync);

  // ---- Platform sign-in and rating (bodies in game_manager_social.cpp) ----------------------
  // Configures the platform game service with saved games and makes it the active one.
  void ConfigureGameService();
  // Local-notification set-up of the start-up.
  void SetUpLocalNotifications();
  // The start-up's decision whether to sign in now.
  void SignInAtStartUp();
  void AutenticateInSocial();
  void ShowAchievements();

 private:
  // Through the root's loading screen (straight to the scene when there is no root).
  void _FadeToScene(const std::string& sceneName, std::function<void()> pAfter);
  void _SubscribeRemoteConfig();
  // Puts into the save dictionary every synchronised value of the store that it lacks.
  void _RestoreSyncedKeysFromStore();

  std::function<void()> _breakStepAction;
  bool _breakStepClosed = true;
  const void* _remoteConfigSubscribed = nullptr;
};

}  // namespace game
