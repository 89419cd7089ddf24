/*
 * Shows one room's levels and hands the chosen one on. Awake reads the room and sets its picture;
 * Start fills the buttons, takes over the game state and music and subscribes to cloud changes,
 * which run InitButtonsHandler again. The button objects' names carry the level numbers, both for
 * drawing and for presses. A press stores the level and posts a notification, the back button
 * posts another, and either way the component then destroys itself; this code loads no scene.
 */
#include "game/ui/level_selector_controller.h"

#include <charconv>

#include "engine/base/log.h"
#include "engine/input/input.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/engine.h"
#include "engine/scene/reflection.h"
#include "engine/ui/text.h"
#include "game/core/constants.h"
#include "game/core/game_manager.h"
#include "game/core/init_game.h"
#include "game/core/notification_center.h"
#include "game/core/utils.h"
#include "game/services/achievements_controller.h"
#include "game/services/ui_text_localizator.h"
#include "game/ui/level_button_controller.h"
#include "game/ui/menu_back_picture.h"
#include "game/ui/panel_base.h"
#include "game/ui/shipped_scenes.h"
#include "platform/analytics.h"

namespace game {

TC_REGISTER_COMPONENT(LevelSelectorController) {
  t.Field("background", &LevelSelectorController::background)
      .Field("levelButtons", &LevelSelectorController::levelButtons)
      .Field("roomTitle", &LevelSelectorController::roomTitle)
      .Method("LevelButtonPressed", &LevelSelectorController::LevelButtonPressedByName)
      .Method("BackToTheRoomSelectorButtonPressed", &LevelSelectorController::BackToTheRoomSelectorButtonPressed);
}

namespace {

eng::PreferencesStore& Prefs() { return eng::Engine::Get().prefs(); }
InitGame* Root() { return InitGame::Instance.Get(); }

// The whole name must be a positive number: "12" passes, while "12a", "0" and an empty name fail.
// from_chars may already have written level when this returns false, so callers use it on success
// only.
bool ParseLevelNumber(const std::string& name, int& level) {
  auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), level);
  return ec == std::errc() && end == name.data() + name.size() && level > 0;
}

}  // namespace

// The stored state is left as it is; the check lowers just what is drawn, so progress on a level
// that is not shipped is kept.
LevelState LevelSelectorController::ShownLevelState(int room, int level) {
  auto state = static_cast<LevelState>(Prefs().GetInt(Utils::LevelKey(room, level)));
  if (state != LevelState::CLOSED && !LevelShipped(room, level)) return LevelState::CLOSED;
  return state;
}

std::string LevelSelectorController::BackgroundPictureName(int room) {
  // The resource "levelSelectorBacks/selectorBack<N>" is built, with the other full-screen
  // pictures, into the backs folder.
  std::string resource = std::string(kBackgroundResource) + std::to_string(room);
  // For room 3 this cuts "levelSelectorBacks/selectorBack3" down to "selectorBack3".
  return resource.substr(resource.find('/') + 1);
}

void LevelSelectorController::Awake() {
  GameManager& manager = GameManager::Instance();
  manager.bossLevelWasReseted = false;
  if (InitGame* root = Root()) root->dontStartMusicWhenValidation = false;
  _currentRoom = Prefs().GetInt(Constants::CURRENT_ROOM_KEY);
  if (eng::SceneObject* back = background.Get()) {
    if (auto* renderer = back->GetComponent<eng::SpriteRenderer>()) {
      _backgroundSpriteRenderer = renderer;
      renderer->sprite = LoadBackSprite(BackgroundPictureName(_currentRoom));
    }
  }
}

void LevelSelectorController::Start() {
  InitButtonsHandler(nullptr);
  if (eng::Text* title = roomTitle.Get()) {
    auto* localizator = title->gameObject().GetComponent<UITextLocalizator>();
    if (!localizator) localizator = title->gameObject().AddComponent<UITextLocalizator>();
    // The key is set before Localize runs, so that the title is looked up for this room.
    localizator->oldText = RoomNameKey(_currentRoom);
    localizator->Localize();
  }
  auto& prefs = Prefs();
  prefs.Save();
  // Until this fires LevelButtonPressed ignores presses; the back button is not held up by it.
  Invoke("_CanEnterALevel", Constants::PAUSE_BEFORE_ACTIVE_SCREEN, [this] { _canEnterALevel = true; });
  if (InitGame* root = Root()) {
    root->PlayMusic(MusicType::MainMenu, true);
    root->SetMusicAndSoundFromSettings();
  }
  GameManager& manager = GameManager::Instance();
  manager.gameState = GameState::LEVEL_SELECTOR;
  // OnDestroy removes this same name and method pair; left registered, the callback would outlive
  // the component.
  NotificationCenter::getI().addCallback(Constants::ICLOUD_CHANGED_NOTIFY,
                                         Callback::Of(this, &LevelSelectorController::InitButtonsHandler));
  AchievementsController::Instance().CheckAchievements();
  // Coming back after finishing a room.
  if (prefs.GetInt(Constants::ADS_FLAG_1) == 1) manager.RunBreakStep(nullptr);
  // Cleared after the test, and saved, so a set flag runs the break step for one visit.
  prefs.SetInt(Constants::ADS_FLAG_1, 0);
  prefs.Save();
}

void LevelSelectorController::OnDestroy() {
  CancelInvoke("_StartLevel");
  if (eng::Engine* engine = eng::Engine::TryGet()) engine->resources().UnloadUnused();
  NotificationCenter::getI().removeCallback(Constants::ICLOUD_CHANGED_NOTIFY,
                                            Callback::Of(this, &LevelSelectorController::InitButtonsHandler));
}

// Runs at Start and again on a cloud change. It writes missing keys but keeps existing ones: the
// first level of the room is written as opened before the loop, or the loop would store it as
// closed. Buttons with a missing object or an unusable name are skipped.
void LevelSelectorController::InitButtonsHandler(Sender) {
  auto& prefs = Prefs();
  _currentRoom = prefs.GetInt(Constants::CURRENT_ROOM_KEY);
  std::string first = Utils::LevelKey(_currentRoom, 1);
  if (!prefs.HasKey(first)) prefs.SetInt(first, static_cast<int>(LevelState::OPENED));
  for (const auto& handle : levelButtons) {
    eng::SceneObject* button = handle.Get();
    if (!button) continue;
    int level = 0;
    if (!ParseLevelNumber(button->name(), level)) {
      eng::Log::Warn("level selector: the button \"", button->name(), "\" is not named by its level number");
      continue;
    }
    std::string key = Utils::LevelKey(_currentRoom, level);
    if (!prefs.HasKey(key)) prefs.SetInt(key, static_cast<int>(LevelState::CLOSED));
    if (auto* look = button->GetComponent<LevelButtonController>())
      look->SetLevelButton(_currentRoom, level, ShownLevelState(_currentRoom, level), false);
  }
}

void LevelSelectorController::LevelButtonPressedByName(const std::string& buttonName) {
  for (const auto& handle : levelButtons)
    if (eng::SceneObject* button = handle.Get(); button && button->name() == buttonName) {
      LevelButtonPressed(button);
      return;
    }
  eng::Log::Warn("level selector: no level button \"", buttonName, "\"");
}

void LevelSelectorController::LevelButtonPressed(eng::SceneObject* button) {
  // Presses are dropped before the pause is over, after a level was chosen, or while another
  // screen owns the game state. The level's own state is not looked at here: SetLevelButton makes
  // a closed level's button not interactable.
  if (!button || _levelStarted || !_canEnterALevel) return;
  GameManager& manager = GameManager::Instance();
  if (manager.gameState != GameState::LEVEL_SELECTOR) return;
  int level = 0;
  if (!ParseLevelNumber(button->name(), level)) return;
  eng::Log::Info("level ", button->name(), " pressed");
  PlayButtonClick();
  _levelStarted = true;
  auto& prefs = Prefs();
  // Stored before the notification goes out, so its receivers can read which level to start.
  prefs.SetInt(Constants::CURRENT_LEVEL_KEY, level);
  _isLoadingLevel = true;
  _tempButton = button;
  platform::Analytics::Get().CustomEvent("Cannon Level Button",
                                         {{"level", std::to_string(_currentRoom) + "-" + std::to_string(level)}});
  prefs.Save();
  eng::Log::Info("start level after pause");
  NotificationCenter::getI().postNotification(Constants::START_LEVEL_NOTIFY, button);
  eng::Destroy(this);
}

void LevelSelectorController::BackToTheRoomSelectorButtonPressed() {
  // One exit wins: a second tap, or a tap after a level was chosen, posts nothing.
  if (_isBackingToRooms || _levelStarted) return;
  PlayButtonClick();
  _isBackingToRooms = true;
  NotificationCenter::getI().postNotification(Constants::BACK_TO_ROOM_SELECTOR_NOTIFY, &gameObject());
  eng::Destroy(this);
}

void LevelSelectorController::Update() {
  if (_isLoadingLevel) return;
  if (eng::Input::GetKeyDown(eng::Key::Escape) && GameManager::Instance().gameState == GameState::LEVEL_SELECTOR)
    BackToTheRoomSelectorButtonPressed();
}

}  // namespace game
