/*
 * Runs the main menu: its buttons, the panels opened over it and the way back from them. Panels
 * report back through notifications, which Start subscribes to and OnDestroy drops. The manager's
 * game state says which screen owns the Escape key, so opening and closing steps change it along
 * with the panel handles. The flag _leaving makes the menu ignore further presses on its own
 * buttons once the player is on the way out. The credits open and close under the loading screen's
 * fade, so part of that work runs in later callbacks.
 */
#include "game/ui/main_menu_controller.h"

#include <unistd.h>

#include <fstream>
#include <string>

#include "engine/base/log.h"
#include "engine/input/input.h"
#include "engine/scene/engine.h"
#include "engine/scene/reflection.h"
#include "engine/scene/scene_loader.h"
#include "engine/time/tween.h"
#include "engine/ui/text.h"
#include "game/core/constants.h"
#include "game/core/game_manager.h"
#include "game/core/init_game.h"
#include "game/core/loading_screen_controller.h"
#include "game/core/notification_center.h"
#include "game/core/screen_links.h"
#include "game/services/achievements_controller.h"
#include "game/ui/achievements_panel.h"
#include "game/ui/native_dialog_panel.h"
#include "game/ui/panel_base.h"
#include "game/ui/quit_game_message.h"
#include "game/ui/shipped_scenes.h"
#include "platform/analytics.h"
#include "platform/link_opener.h"
#include "platform/link_settings.h"
#include "platform/services.h"

namespace game {

TC_REGISTER_COMPONENT(MainMenuController) {
  t.Field("OptionsTemplate", &MainMenuController::OptionsTemplate)
      .Field("InfoPanel", &MainMenuController::InfoPanel)
      .Field("CloseGamePanelTemplate", &MainMenuController::CloseGamePanelTemplate)
      .Field("bombsForSharing", &MainMenuController::bombsForSharing)
      .Field("shareBadge", &MainMenuController::shareBadge)
      .Field("eliminatorButton", &MainMenuController::eliminatorButton)
      .Method("PlayButtonPressed", &MainMenuController::PlayButtonPressed)
      .Method("EliminatorButtonPressed", &MainMenuController::EliminatorButtonPressed)
      .Method("AchievementsButtonPressed", &MainMenuController::AchievementsButtonPressed)
      .Method("OpenOptions", &MainMenuController::OpenOptions)
      .Method("ShareButtonPressed", &MainMenuController::ShareButtonPressed)
      .Method("CloseQuitGameMessage", &MainMenuController::CloseQuitGameMessage);
}

namespace {

constexpr const char* kShareLabelCheck = "_CheckShareLabel";
constexpr float kShareLabelPeriod = 0.5f;
constexpr float kSocialAppWait = 1.0f;

eng::PreferencesStore& Prefs() { return eng::Engine::Get().prefs(); }
InitGame* Root() { return InitGame::Instance.Get(); }

// The memory this process holds now, in bytes (0 when the system does not say).
long MemoryInUse() {
  // The first two fields are the total and the resident size in pages: 5000 resident pages of 4096
  // bytes give 20480000.
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  if (!(statm >> pages >> resident)) return 0;
  return resident * sysconf(_SC_PAGESIZE);
}

// One list serves both directions, so a notification added here is also removed when the menu
// goes.
void Subscribe(MainMenuController* menu, bool add) {
  auto& bus = NotificationCenter::getI();
  auto apply = [&](std::string_view name, void (MainMenuController::*method)(eng::SceneObject*)) {
    if (add) bus.addCallback(name, Callback::Of(menu, method));
    else bus.removeCallback(name, Callback::Of(menu, method));
  };
  apply(Constants::CLOSE_OPTIONS_NOTIFY, &MainMenuController::_CloseOptions);
  apply(Constants::OPEN_INFO_PANEL_NOTIFY, &MainMenuController::OpenInfoPanel);
  apply(Constants::CLOSE_INFO_PANEL_NOTIFY, &MainMenuController::CloseInfoPanel);
}

PanelBase* PanelOf(eng::SceneObject* object) {
  return object ? object->GetComponentInChildren<PanelBase>(true) : nullptr;
}

}  // namespace

void MainMenuController::Start() {
  GameManager& manager = GameManager::Instance();
  if (eng::SceneObject* workBack = eng::FindObject("work_back")) eng::Destroy(workBack);

  Subscribe(this, true);

  if (InitGame* root = Root()) root->PlayMusic(MusicType::MainMenu, true);
  manager.gameState = GameState::MAIN_MENU;
  Prefs().Save();

  if (eng::Text* label = bombsForSharing.Get()) label->text = "+" + std::to_string(Constants::BOMBS_FOR_SHARING);
  _CheckShareLabel();
  // The remote tuning may change the number, and the cloud may bring the shared mark.
  InvokeRepeating(kShareLabelCheck, kShareLabelPeriod, kShareLabelPeriod, [this] { _CheckShareLabel(); });

  // Until the player has visited the eliminator levels once, from the second start on, their
  // button wiggles for attention.
  if (!Prefs().HasKey(Constants::OPENED_ELIMINATOR_LEVELS_KEY) &&
      Prefs().HasKey(Constants::GAME_WAS_STARTED_SECOND_TIME_KEY)) {
    // The key tested above is written by EliminatorButtonPressed, so the wiggle is gone at the
    // next start of the menu after a visit.
    if (eng::SceneObject* button = eliminatorButton.Get()) {
      eng::TweenOptions shake;
      shake.name = "shakePlusTween";
      shake.time = 1;
      shake.local = true;
      shake.loop = eng::LoopType::Loop;
      shake.realtime = true;
      eng::TweenService().ShakeRotation(button, {0, 0, 3}, shake);
    }
  }

  menuWasShowed = true;
  eng::Engine::Get().resources().UnloadUnused();
  eng::Log::Info("main menu memory  ", MemoryInUse());
}

// Only a stored 1 counts as shared; another value keeps the label and badge on show.
void MainMenuController::_CheckShareLabel() {
  if (eng::Text* label = bombsForSharing.Get()) label->text = "+" + std::to_string(Constants::BOMBS_FOR_SHARING);
  _SetShareLabelShown(Prefs().GetInt(Constants::GAME_WAS_SHARED_KEY) != 1);
}

void MainMenuController::_SetShareLabelShown(bool shown) {
  if (eng::Text* label = bombsForSharing.Get()) label->gameObject().SetActive(shown);
  if (eng::SceneObject* badge = shareBadge.Get()) badge->SetActive(shown);
}

// The credits count from the moment they are requested: _infoPanelOpening covers the fade during
// which no panel object exists yet.
bool MainMenuController::_AnythingOverMenu() const {
  return _optionsPanel || _infoPanel || _infoPanelOpening || _quitGameMessage || AchievementsPanel::Instance ||
         NativeDialogPanel::Instance;
}

void MainMenuController::Update() {
  GameManager& manager = GameManager::Instance();
  // Closing a panel sets the state back to MAIN_MENU within the frame, so without
  // _closedSomethingThisFrame the same Escape press could close a panel and bring up the quit
  // question.
  if (!_leaving && !_closedSomethingThisFrame && eng::Input::GetKeyDown(eng::Key::Escape) &&
      manager.gameState == GameState::MAIN_MENU && !_AnythingOverMenu()) {
    PlayButtonClick();
    eng::SceneObject* question = CloseGamePanelTemplate.empty() ? nullptr : eng::Instantiate(CloseGamePanelTemplate);
    if (question) {
      _quitGameMessage = question;
      if (auto* message = question->GetComponentInChildren<QuitGameMessage>(true))
        message->_mainMenuController = eng::Handle<eng::Component>(this);
    } else {
      eng::Log::Warn("main menu: no quit question to show");
    }
  }

  // Sign in automatically at the next start exactly while the player is signed in here (or the
  // platform has no player to sign in at all).
  auto& service = platform::Services::gameService();
  bool should = !service.HasLocalPlayer() || service.IsSignedIn();
  Prefs().SetInt(Constants::SHOULD_TO_LOGIN_IN_SOCIAL_KEY, should ? 1 : 0);
}

// Cleared after the frame's updates, so the mark works in whichever order the menu and the panel
// update.
void MainMenuController::LateUpdate() { _closedSomethingThisFrame = false; }

void MainMenuController::OnDestroy() {
  if (eng::Engine* engine = eng::Engine::TryGet()) engine->resources().UnloadUnused();
  // The callbacks carry this menu, so they have to go with it.
  Subscribe(this, false);
  // The flag was raised for a panel of this menu; with the menu gone no _CloseOptions would lower
  // it.
  if (_optionsPanel || _infoPanel) uiOverManuPresent = false;
}

void MainMenuController::OnApplicationPause(bool paused) {
  // A pause counts during the wait of the social page alone; the routine reads the mark when the
  // wait ends.
  if (paused && _socialRoutineRunning) _sentToBackground = true;
}

// ---- Buttons --------------------------------------------------------------------------------

void MainMenuController::PlayButtonPressed() {
  if (_leaving) return;
  // Set before the notification, so a second tap during the way out cannot post it again.
  _leaving = true;
  PlayButtonClick();
  eng::Log::Info("total memory in main meny: ", MemoryInUse());
  NotificationCenter::getI().postNotification(Constants::PLAY_GAME_NOTIFY, &gameObject());
  platform::Analytics::Get().CustomEvent("Play Cannon Game");
}

void MainMenuController::EliminatorButtonPressed() {
  if (_leaving) return;
  eng::Log::Info("Eliminator button pressed");
  PlayButtonClick();
  // Tested before _leaving is set; otherwise the menu would stay on screen with dead buttons.
  if (!SceneShipped(Constants::SCENE_ELIMINATOR_SELECTOR)) {
    // The eliminator levels come with a later build: the menu stays as it is.
    eng::Log::Warn("main menu: the eliminator levels (scene ", Constants::SCENE_ELIMINATOR_SELECTOR,
                   ") are not in this build; staying on the menu");
    return;
  }
  _leaving = true;
  EliminatorSelectorStatics::openedFromMainMenu = true;
  Prefs().SetInt(Constants::OPENED_ELIMINATOR_LEVELS_KEY, 1);
  Prefs().Save();
  if (InitGame* root = Root()) root->FadeInFadeOutAndLoadScene(std::string(Constants::SCENE_ELIMINATOR_SELECTOR), nullptr);
  else eng::Engine::Get().scenes().LoadScene(std::string(Constants::SCENE_ELIMINATOR_SELECTOR));
  platform::Analytics::Get().CustomEvent("Play Eliminator Game");
  eng::Destroy(this);
}

void MainMenuController::AchievementsButtonPressed() {
  if (_leaving) return;
  PlayButtonClick();
  platform::Analytics::Get().CustomEvent("Achievements");
  GameManager::Instance().ShowAchievements();
}

void MainMenuController::OpenOptions() {
  if (_leaving || _optionsPanel) return;
  if (OptionsTemplate.empty()) {
    eng::Log::Warn("main menu: no options panel to open");
    return;
  }
  // Raised before the panel is made, so code that runs during its creation sees it; a failed
  // creation lowers it again.
  uiOverManuPresent = true;
  PlayButtonClick();
  _optionsPanel = eng::Instantiate(OptionsTemplate);
  if (!_optionsPanel) {
    uiOverManuPresent = false;
    return;
  }
  platform::Analytics::Get().CustomEvent("Options");
  // From here Escape no longer brings up the quit question; _CloseOptions restores the state.
  GameManager::Instance().gameState = GameState::OPTIONS;
}

void MainMenuController::ShareButtonPressed() {
  if (_leaving) return;
  GameManager& manager = GameManager::Instance();
  auto& prefs = Prefs();
  // Tested before the shared mark is written below: the local mark and the bomb sync belong to the
  // first share, while later presses still open the page.
  if (prefs.GetInt(Constants::GAME_WAS_SHARED_KEY) != 1) {
    prefs.SetInt(Constants::GAME_WAS_SHARED_LOCAL_KEY, 1);
    manager.HandleCloudBombsSync(true);
  }
  PlayButtonClick();
  manager.SetSyncedInt(Constants::GAME_WAS_SHARED_KEY, 1);
  manager.StoreSaveDictionary();
  prefs.Save();
  InitGame::SyncCloud();
  // Hidden at once instead of waiting for the next timed check.
  _SetShareLabelShown(false);
  AchievementsController::Instance().CheckAchievements();
  platform::Analytics::Get().CustomEvent("Facebook");
  _StartSocialPage();
}

void MainMenuController::CloseQuitGameMessage() {
  PlayButtonClick();
  if (eng::SceneObject* question = _quitGameMessage.Get()) eng::Destroy(question);
  // Reset here, so the menu counts as uncovered without depending on when the object is really
  // removed.
  _quitGameMessage.Reset();
  // Keeps Update from answering the Escape that may have closed the question by asking again.
  _closedSomethingThisFrame = true;
}

// ---- Options and credits --------------------------------------------------------------------

void MainMenuController::_CloseOptions(Sender) {
  eng::SceneObject* options = _optionsPanel.Get();
  // A repeated notification finds no panel and changes nothing, so the sound and the state are not
  // touched twice.
  if (!options) return;
  uiOverManuPresent = false;
  PlayButtonClick();
  if (PanelBase* panel = PanelOf(options)) panel->MovePanel(false);  // its template removes it once out
  else eng::Destroy(options);
  // Dropped while the panel may still be sliding out, so OpenOptions can already make a new one.
  _optionsPanel.Reset();
  _closedSomethingThisFrame = true;
  GameManager::Instance().gameState = GameState::MAIN_MENU;
}

void MainMenuController::OpenInfoPanel(Sender) {
  if (_infoPanel || _infoPanelOpening) return;
  if (InfoPanel.empty() || !eng::Engine::Get().resources().Exists(eng::SceneLoader::TemplateFile(InfoPanel.path))) {
    // The credits come with a later build: the options stay as they are.
    eng::Log::Warn("main menu: the credits panel (", InfoPanel.path, ") is not in this build");
    return;
  }
  PlayButtonClick();
  // Set before the fade, so a second request during it is turned away; makePanel clears it when
  // the panel is made.
  _infoPanelOpening = true;
  // The fade may finish after the menu is gone, so its callback holds a handle and gives up when
  // that is empty.
  eng::Handle<MainMenuController> self(this);
  auto makePanel = [self] {
    MainMenuController* menu = self.Get();
    if (!menu) return;
    menu->_infoPanelOpening = false;
    menu->_infoPanel = eng::Instantiate(menu->InfoPanel);
    if (!menu->_infoPanel) {
      // A broken credits panel (logged by the loader): back to the options.
      if (PanelBase* options = PanelOf(menu->_optionsPanel.Get())) options->SetActiveButtons(true);
      GameManager::Instance().gameState = GameState::OPTIONS;
    }
    // Done on failure as well, or the closed loading screen would stay in front of the game.
    if (InitGame* root = Root())
      if (LoadingScreenController* screen = root->loadingScreenController.Get()) screen->FadeOpen(nullptr);
  };
  InitGame* root = Root();
  LoadingScreenController* screen = root ? root->loadingScreenController.Get() : nullptr;
  if (screen) screen->FadeClose(makePanel);
  else makePanel();
  // The options stay open underneath with their buttons off while the credits are up;
  // CloseInfoPanel turns them on again.
  if (PanelBase* options = PanelOf(_optionsPanel.Get())) options->SetActiveButtons(false);
  platform::Analytics::Get().CustomEvent("Credits");
  // InfoPanelController accepts Escape in this state alone.
  GameManager::Instance().gameState = GameState::INFO_PANEL;
}

void MainMenuController::CloseInfoPanel(Sender) {
  if (!_infoPanel) return;
  PlayButtonClick();
  eng::Handle<MainMenuController> self(this);
  auto removePanel = [self] {
    MainMenuController* menu = self.Get();
    if (!menu) return;
    if (eng::SceneObject* info = menu->_infoPanel.Get()) eng::Destroy(info);
    menu->_infoPanel.Reset();
    // The state returns to OPTIONS once the screen has opened again, not when the panel is
    // removed; until then it stays INFO_PANEL.
    auto backToOptions = [] { GameManager::Instance().gameState = GameState::OPTIONS; };
    InitGame* root = Root();
    LoadingScreenController* screen = root ? root->loadingScreenController.Get() : nullptr;
    if (screen) screen->FadeOpen(backToOptions);
    else backToOptions();
  };
  InitGame* root = Root();
  LoadingScreenController* screen = root ? root->loadingScreenController.Get() : nullptr;
  if (screen) screen->FadeClose(removePanel);
  else removePanel();
  if (PanelBase* options = PanelOf(_optionsPanel.Get())) options->SetActiveButtons(true);
}

// ---- The publisher's page -------------------------------------------------------------------

void MainMenuController::_StartSocialPage() {
  // A new press restarts the wait, so two quick presses open the page once.
  if (_socialRoutine) StopRoutine(_socialRoutine);
  _socialRoutine = StartRoutine(_SocialPageRoutine());
}

// Waits one real second and then opens the page, unless OnApplicationPause marked the game as sent
// to the background. The background mark is cleared at both ends, so an earlier run that was
// stopped halfway leaves nothing behind.
eng::Routine MainMenuController::_SocialPageRoutine() {
  _socialRoutineRunning = true;
  _sentToBackground = false;
  // The desktop has no social network app to hand the page to: the browser gets it after the
  // wait an app would have had to take over. A game sent to the background meanwhile skips it.
  co_await eng::RealSeconds(kSocialAppWait);
  if (!_sentToBackground) {
    const std::string& page = platform::Links().publisherPage;
    if (!page.empty()) platform::OpenLink(page);
  }
  _sentToBackground = false;
  _socialRoutineRunning = false;
  // Forgets the finished routine, so the next press has none to stop.
  _socialRoutine = {};
}

}  // namespace game
