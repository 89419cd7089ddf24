/*
 * Creates the game-wide manager on first use, runs its start-up and moves the game between scenes.
 * The start-up makes sure the root exists, then loads localization and saves, counts the start,
 * loads the large sprites where the device allows and reads the credits, and only then registers
 * the navigation handlers. The handlers set the flags or stored names that go with the next scene
 * and pass its name to _FadeToScene. The break step sets the game state aside, runs an action and
 * restores the state.
 */
#include "game/core/game_manager.h"

#include <cstdio>

#include <unistd.h>

#include <pugixml.hpp>

#include "engine/base/log.h"
#include "engine/render/screen.h"
#include "engine/scene/engine.h"
#include "engine/time/time.h"
#include "game/animation/animations_storage.h"
#include "game/core/constants.h"
#include "engine/render/device_facts.h"
#include "game/core/init_game.h"
#include "game/core/level_controller_base.h"
#include "game/core/notification_center.h"
#include "game/core/scene_relay_controller.h"
#include "game/core/screen_links.h"
#include "game/core/utils.h"
#include "game/services/achievements_controller.h"

namespace game {

namespace {
// The function-local static is built at the first call, so the owner exists no matter in which
// order other globals are initialised.
std::unique_ptr<GameManager>& Owned() {
  static std::unique_ptr<GameManager> owned;
  return owned;
}
eng::PreferencesStore& Prefs() { return eng::Engine::Get().prefs(); }

// The memory this process uses now, in bytes (0 when unknown).
long long ProcessMemoryBytes() {
  // On Linux the second number in this file is the count of resident pages. With pages of 4096
  // bytes, 1000 pages give 4,096,000 bytes.
  FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return 0;
  long long pages = 0, resident = 0;
  int n = std::fscanf(f, "%lld %lld", &pages, &resident);
  std::fclose(f);
  return n == 2 ? resident * static_cast<long long>(sysconf(_SC_PAGESIZE)) : 0;
}
}  // namespace

GameManager& GameManager::Instance() {
  if (!instance) {
    inited = true;
    Owned() = std::make_unique<GameManager>();
    // Published before the start-up runs, so that calls back into Instance() get this object.
    instance = Owned().get();
    instance->InitGameManager();
    Utils::getNumOfThis();
  }
  return *instance;
}

bool GameManager::IsLowDevice(const eng::DeviceFacts& device) {
  // Both sides must be under 960 for the size test: 854 x 480 counts as low, while 1280 x 720 does
  // not, unless its texture limit is 2048 or the command line forces the result.
  return forceLowDevice || device.maxTextureSize == 2048 ||
         (device.displayWidth < Constants::LOW_DEVICE_FRONTIER && device.displayHeight < Constants::LOW_DEVICE_FRONTIER);
}

void GameManager::ResetForTests() {
  // The plain pointer is cleared before the owner frees the object, so it never points at a
  // destroyed manager.
  instance = nullptr;
  inited = false;
  forceLowDevice = false;
  startedSceneFile.clear();
  Owned().reset();
}

GameManager::GameManager() : bloodColor(Constants::NO_BLOOD_COLOR) {}
GameManager::~GameManager() = default;

void GameManager::InitGameManager() {
  ConfigureGameService();
  eng::Log::Info("Screen width: ", eng::Screen::width(), ", height: ", eng::Screen::height());
  if (!InitGame::Instance) {
    // Started from another scene than the first: the first scene brings the root, then the
    // scene that was started comes back.
    auto& scenes = eng::Engine::Get().scenes();
    // Copied before the first scene is loaded, because that load changes which scene is active.
    std::string started = scenes.ActiveSceneName();
    scenes.LoadScene(0);
    if (!startedSceneFile.empty()) scenes.LoadSceneFile(startedSceneFile);
    else if (!started.empty() && started != Constants::SCENE_INIT) scenes.LoadScene(started);
  }
  ContinueLoadGameManager();
}

void GameManager::ContinueLoadGameManager() {
  auto& prefs = Prefs();
  eng::DeviceFacts device = eng::DeviceFacts::Get();
  eng::Log::Info("max texture size: ", device.maxTextureSize);
  // The engine has one quality level.
  eng::Log::Info("Quality before change ", 0);
  eng::Time::SetTargetFrameRate(60);

  Utils::LoadLocalizationData();
  eng::Log::Info("Language: ", Localization::SystemLanguage());

  _InitSaves();

  prefs.SetInt(Constants::START_COUNT_KEY, prefs.GetInt(Constants::START_COUNT_KEY, 0) + 1);
  prefs.Save();

  SetUpLocalNotifications();

  // The key is created with 0 first, because the read below gives no default of its own.
  if (!prefs.HasKey(Constants::TIMES_GAME_STARTED_KEY)) prefs.SetInt(Constants::TIMES_GAME_STARTED_KEY, 0);
  prefs.SetInt(Constants::TIMES_GAME_STARTED_KEY, prefs.GetInt(Constants::TIMES_GAME_STARTED_KEY) + 1);

  canShowNativeRating = false;
  InitGame::ValidateBlood();

  eng::Log::Info("Memory size: ", device.systemMemoryMB);
  eng::Log::Info("total memory before load load big resources: ", ProcessMemoryBytes());
  isLowDevice = IsLowDevice(device);
  // Low devices skip this load; the two memory figures logged around it show what the sheets cost.
  if (!isLowDevice) AnimationsStorage::InitSpritesArray("atlasHD");
  eng::Log::Info("total memory after load load big resources: ", ProcessMemoryBytes());

  _PrepareInfoPage();

  auto& bus = NotificationCenter::getI();
  bus.addCallback(Constants::PLAY_GAME_NOTIFY, Callback::Of(this, &GameManager::_PlayGameHandler));
  bus.addCallback(Constants::BACK_TO_MAIN_MENU_NOTIFY, Callback::Of(this, &GameManager::_BackToTheMainMenuFromRoomSelector));
  bus.addCallback(Constants::BACK_TO_ROOM_SELECTOR_NOTIFY, Callback::Of(this, &GameManager::_BackToRoomSelectorFromLevelSelector));
  bus.addCallback(Constants::ROOM_OPENED_NOTIFY, Callback::Of(this, &GameManager::_RoomOpened));
  bus.addCallback(Constants::START_LEVEL_NOTIFY, Callback::Of(this, &GameManager::_StartLevel));
  bus.addCallback(Constants::BACK_TO_LEVEL_SELECTOR_NOTIFY, Callback::Of(this, &GameManager::_BackToLevelSelectorFromLevel));

  SignInAtStartUp();
  AchievementsController::Instance().CheckAchievements();
  // Writes out what changed since the save above, including the TIMES_GAME_STARTED_KEY counter.
  prefs.Save();
}

// Rebuilds the credits list from an XML table. If the file is missing or does not parse, the error
// is logged, the list stays empty and the start-up goes on. Localization must be loaded before
// this runs, since the entries are looked up in it.
void GameManager::_PrepareInfoPage() {
  infoPageData.clear();
  const char* file = "tables/infoText.xml";
  auto text = eng::Engine::Get().resources().LoadText(file);
  if (!text) {
    eng::Log::Error("the credits text ", file, " is missing");
    return;
  }
  pugi::xml_document doc;
  pugi::xml_parse_result parsed = doc.load_buffer(text->data(), text->size());
  if (!parsed) {
    eng::Log::Error(file, ": not a credits text (", parsed.description(), " at byte ", parsed.offset, ")");
    return;
  }
  std::string version = eng::DeviceFacts::Get().appVersion;
  for (pugi::xpath_node node : doc.select_nodes("//text")) {
    pugi::xml_node e = node.node();
    std::string type = e.attribute("type").value();
    InfoData data;
    // A version entry takes its text from the application's version, so "1.2" becomes "v. 1.2",
    // and it uses the template called "text". For other entries the type itself names the template
    // and the "text" attribute is a localization key.
    if (type == "version") {
      data.nameTemplate = "text";
      data.text = "v. " + version;
    } else {
      LocalizationItem item = Utils::GetLocalizedString(e.attribute("text").value());
      data.nameTemplate = type;
      data.text = item.text;
      data.arial = item.arial;
    }
    infoPageData.push_back(std::move(data));
  }
}

void GameManager::QuitGameHandler() {
  auto& engine = eng::Engine::Get();
  engine.prefs().Save();
  engine.Quit();
}

// ---- Navigation ---------------------------------------------------------------------------

void GameManager::_FadeToScene(const std::string& sceneName, std::function<void()> pAfter) {
  // InitGame is the application root that owns the loading screen; while it exists, scene changes
  // from the handlers go through it and pAfter travels with the request.
  if (InitGame::Instance) {
    InitGame::Instance->FadeInFadeOutAndLoadScene(sceneName, std::move(pAfter));
    return;
  }
  eng::Log::Warn("no application root to fade with: loading ", sceneName, " directly");
  eng::Engine::Get().scenes().LoadScene(sceneName);
}

void GameManager::_PlayGameHandler(Sender) { _OpenRoomSelectorFromMainMenu(); }

void GameManager::_OpenRoomSelectorFromMainMenu() {
  // Both flags are static, so they outlive the scene change, and they are set before the fade
  // begins so that the selector finds them ready.
  RoomSelectorStatics::openingRoomSelectorFromMenu = true;
  RoomSelectorStatics::needShiftToNextRoom = false;
  _FadeToScene(std::string(Constants::SCENE_ROOM_SELECTOR), nullptr);
}

void GameManager::_BackToTheMainMenuFromRoomSelector(Sender) {
  _FadeToScene(std::string(Constants::SCENE_MAIN_MENU), nullptr);
}

void GameManager::_BackToRoomSelectorFromLevelSelector(Sender) {
  // Clears both flags, since values left from an earlier visit would otherwise still hold.
  RoomSelectorStatics::needShiftToNextRoom = false;
  RoomSelectorStatics::openingRoomSelectorFromMenu = false;
  _FadeToScene(std::string(Constants::SCENE_ROOM_SELECTOR), nullptr);
}

void GameManager::_RoomOpened(Sender) {
  if (InitGame::Instance) InitGame::Instance->InvokeCall([this] { _LoadLevelSelector(); }, 0.1f);
  else _LoadLevelSelector();
}

void GameManager::_LoadLevelSelector() { _FadeToScene(std::string(Constants::SCENE_LEVEL_SELECTOR), nullptr); }

void GameManager::_BackToLevelSelectorFromLevel(Sender) {
  _FadeToScene(std::string(Constants::SCENE_LEVEL_SELECTOR), nullptr);
}

void GameManager::_StartLevel(Sender) {
  eng::Log::Info("Start level");
  if (InitGame::Instance) InitGame::Instance->StopMusicAndClearClip();
  auto& prefs = Prefs();
  // Whoever posts the notification must have stored the room and level first; nothing in the
  // message itself says which level to open.
  std::string scene = Utils::LevelSceneName(prefs.GetInt(Constants::CURRENT_ROOM_KEY), prefs.GetInt(Constants::CURRENT_LEVEL_KEY));
  SceneRelayController::sceneToLoadAfter = scene;
  _FadeToScene(scene, [this] { ActionAfterOpenLevel(); });
}

void GameManager::ActionAfterOpenLevel() {
  // The level is looked up when the action runs, not when the fade is requested, because its
  // controller belongs to the newly opened scene. With no running level nothing happens.
  if (LevelControllerBase* level = LevelControllerBase::Running()) level->ActionAfterLevelOpens();
}

// ---- Break step ---------------------------------------------------------------------------

void GameManager::RunBreakStep(std::function<void()> pAction) {
  _breakStepAction = std::move(pAction);
  // Must come before gameState is overwritten below; _EndBreakStep restores the state from this
  // copy.
  gameStateTemp = gameState;
  // Arms _EndBreakStep, which returns at once while this flag is true.
  _breakStepClosed = false;
  if (InitGame::Instance) InitGame::Instance->dontStartMusicWhenValidation = true;
  gameState = GameState::AD_SHOWING;
  if (InitGame::Instance) InitGame::Instance->PauseAudio();
  eng::Time::SetTimeScale(0);
  // The step is closed within the same call, so the action has run and the state is back by the
  // time RunBreakStep returns.
  _EndBreakStep();
}

void GameManager::_EndBreakStep() {
  // Makes a repeated call harmless: the action runs once and the state is restored once for each
  // break step.
  if (_breakStepClosed) return;
  _breakStepClosed = true;
  eng::Time::SetTimeScale(1);
  if (_breakStepAction) {
    // Moved out of the member before the call, so the function being run cannot be replaced or
    // destroyed through that member.
    auto action = std::move(_breakStepAction);
    _breakStepAction = nullptr;
    // The action runs with time moving again but gameState still AD_SHOWING. A state it sets
    // itself does not last, as the kept one is put back below.
    action();
  }
  if (InitGame::Instance) InitGame::Instance->SetMusicAndSoundFromSettingsWithDelay(0.1f);
  gameState = gameStateTemp;
  if (InitGame::Instance) InitGame::Instance->dontStartMusicWhenValidation = false;
}

bool GameManager::IsBreakLevel() const {
  auto& prefs = Prefs();
  std::string level = Utils::LevelSceneName(prefs.GetInt(Constants::CURRENT_ROOM_KEY), prefs.GetInt(Constants::CURRENT_LEVEL_KEY));
  // The first three levels of room 1 and the first level of rooms 2 to 6 start without a break. So
  // "1-3" gives false, while "1-4" and "2-2" give true.
  static const char* const kNoBreak[] = {"1-1", "1-2", "1-3", "2-1", "3-1", "4-1", "5-1", "6-1"};
  for (const char* name : kNoBreak)
    if (level == name) return false;
  return true;
}

}  // namespace game
