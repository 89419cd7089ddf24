/*
 * Runs the pause panel of a level. Start writes the level label, applies the stored sound settings
 * and subscribes to the game-wide tick; the tick and the two switches then redraw the panel
 * through _Refresh. Resuming and going back to the level list are only posted as notifications,
 * while a replay is asked of the running level directly. Replay and the level list share
 * _canInteract, which the first accepted press clears so that a second press can't start another
 * exit.
 */
#include "game/ui/pause_menu_controller.h"

#include <string>

#include "engine/scene/engine.h"
#include "engine/scene/reflection.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/core/constants.h"
#include "game/core/game_manager.h"
#include "game/core/init_game.h"
#include "game/core/level_controller_base.h"
#include "game/core/notification_center.h"
#include "game/level/level_controller.h"
#include "game/ui/switch_analytics.h"
#include "platform/analytics.h"

namespace game {

TC_REGISTER_COMPONENT_BASE(PauseMenuController, PanelBase) {
  t.Field("soundButton", &PauseMenuController::soundButton)
      .Field("musicButton", &PauseMenuController::musicButton)
      .Field("_numLevel", &PauseMenuController::_numLevel)
      .Field("soundButtonRect", &PauseMenuController::soundButtonRect)
      .Field("musicButtonRect", &PauseMenuController::musicButtonRect)
      .Field("resetButtonRest", &PauseMenuController::resetButtonRest)
      .Field("backLevelSelectorButtonRect", &PauseMenuController::backLevelSelectorButtonRect)
      .Field("soundYspec", &PauseMenuController::soundYspec)
      .Field("musicYspec", &PauseMenuController::musicYspec)
      .Field("resetYspec", &PauseMenuController::resetYspec)
      .Field("backLevelsYspec", &PauseMenuController::backLevelsYspec)
      .Field("numYspec", &PauseMenuController::numYspec)
      .Method("ClosePauseMenu", &PauseMenuController::ClosePauseMenu)
      .Method("ResetLevel", &PauseMenuController::ResetLevel)
      .Method("BackToLevelSelector", &PauseMenuController::BackToLevelSelector)
      .Method("MusicSwitch", &PauseMenuController::MusicSwitch)
      .Method("SoundSwitch", &PauseMenuController::SoundSwitch);
}

namespace {

eng::PreferencesStore& Prefs() { return eng::Engine::Get().prefs(); }

void PlaceAtHeight(eng::RectTransform* rect, float y) {
  if (rect) rect->SetAnchoredPosition({rect->anchoredPosition().x, y});
}

// Null for an empty handle, so a button not set in the scene is passed on as null.
eng::SceneObject* ObjectOf(const eng::Handle<eng::Image>& image) {
  eng::Image* i = image.Get();
  return i ? &i->gameObject() : nullptr;
}

}  // namespace

// Room 2, level 5 gives "2-5". For an eliminator level the room and level are ignored, and
// eliminator level 7 gives "- 7 -".
std::string PauseMenuController::LevelLabel(bool eliminator, int room, int level, int eliminatorLevel) {
  if (eliminator) return "- " + std::to_string(eliminatorLevel) + " -";
  return std::to_string(room) + "-" + std::to_string(level);
}

void PauseMenuController::Start() {
  InitPanel(nullptr);
  GameManager::Instance().HandleCloudBombsSync(true);
  // With no level running the label keeps the text it has in the scene.
  if (LevelControllerBase* level = LevelControllerBase::Running()) {
    auto& prefs = Prefs();
    if (eng::Text* label = _numLevel.Get())
      label->text = LevelLabel(level->eliminatorLevel, prefs.GetInt(Constants::CURRENT_ROOM_KEY),
                               prefs.GetInt(Constants::CURRENT_LEVEL_KEY),
                               prefs.GetInt(Constants::CURRENT_LEVEL_ELIMINATOR_KEY));
  }
  if (InitGame* root = InitGame::Instance.Get()) root->SetMusicAndSoundFromSettings();
  _Refresh();
  NotificationCenter::getI().addCallback(Constants::UPDATE_GLOBAL_TIME_COUNTER,
                                         Callback::Of(this, &PauseMenuController::UpdateCounter));
  // OnDestroy tests this flag, so a panel destroyed before its Start doesn't remove a callback it
  // never added.
  _subscribed = true;
}

void PauseMenuController::OnDestroy() {
  // The callback is bound to this object, so it has to be taken off before the object goes, or the
  // next tick would call into a dead panel.
  if (_subscribed)
    NotificationCenter::getI().removeCallback(Constants::UPDATE_GLOBAL_TIME_COUNTER,
                                              Callback::Of(this, &PauseMenuController::UpdateCounter));
}

void PauseMenuController::UpdateCounter(Sender) { _Refresh(); }

// Safe to repeat: it reads the current settings and sets fixed heights, adding nothing up from
// call to call. Running on each tick, it also picks up a setting changed elsewhere.
void PauseMenuController::_Refresh() {
  GameManager::Instance().ValidateMusicSoundButtons(ObjectOf(musicButton), ObjectOf(soundButton));
  // Only the heights are forced to the scene's values; PlaceAtHeight keeps each x as it is.
  PlaceAtHeight(soundButtonRect.Get(), soundYspec);
  PlaceAtHeight(musicButtonRect.Get(), musicYspec);
  PlaceAtHeight(resetButtonRest.Get(), resetYspec);
  PlaceAtHeight(backLevelSelectorButtonRect.Get(), backLevelsYspec);
  if (eng::Text* label = _numLevel.Get())
    if (auto* rect = label->gameObject().GetComponent<eng::RectTransform>()) PlaceAtHeight(rect, numYspec);
}

// Only announces the resume. The panel isn't destroyed here and _canInteract isn't touched, so
// taking the panel down is up to the listeners.
void PauseMenuController::ClosePauseMenu() {
  NotificationCenter::getI().postNotification(Constants::LEVEL_RESUME_NOTIFY, &gameObject());
}

void PauseMenuController::ResetLevel() {
  if (!_canInteract) return;
  // Replay needs the full LevelController, not just the base. If none is running, nothing happens
  // and the panel stays usable.
  auto* level = dynamic_cast<LevelController*>(LevelControllerBase::Running());
  // The refusal comes before _canInteract is cleared, so the player can press again later.
  if (!level || !LevelController::CanLeaveFor(level->ReplayDestination(), "replay")) return;
  _canInteract = false;
  PlayButtonClick();
  auto& prefs = Prefs();
  // The event text is built before the reset, while the stored numbers still name the level being
  // left: "reset cannon level 2-5", or "reset eliminator level 7".
  std::string what = level->eliminatorLevel
                         ? "reset eliminator level " + std::to_string(prefs.GetInt(Constants::CURRENT_LEVEL_ELIMINATOR_KEY))
                         : "reset cannon level " + std::to_string(prefs.GetInt(Constants::CURRENT_ROOM_KEY)) + "-" +
                               std::to_string(prefs.GetInt(Constants::CURRENT_LEVEL_KEY));
  platform::Analytics::Get().CustomEvent("Reset Level in pause", {{"level", what}});
  level->ResetLevelHandler();
  eng::Destroy(this);
}

void PauseMenuController::BackToLevelSelector() {
  if (!_canInteract) return;
  // Unlike replay, this goes ahead without a LevelController: the check is skipped and the
  // notification is still posted.
  if (auto* level = dynamic_cast<LevelController*>(LevelControllerBase::Running()))
    if (!LevelController::CanLeaveFor(level->LevelListDestination(), "levels")) return;
  _canInteract = false;
  PlayButtonClick();
  NotificationCenter::getI().postNotification(Constants::BACK_TO_LEVEL_SELECTOR_FROM_LEVEL, &gameObject());
  eng::Destroy(this);
}

void PauseMenuController::BackPuttonPressed() {
  if (!_canInteract) return;
  _canInteract = false;
  if (GameManager::Instance().gameState != GameState::PAUSE) return;
  PlayButtonClick();
  ClosePauseMenu();
}

void PauseMenuController::MusicSwitch() {
  // When SwitchMusic returns false the redraw is skipped, whereas the sound switch below redraws
  // each time.
  if (!SwitchMusic()) return;
  _Refresh();
}

void PauseMenuController::SoundSwitch() {
  SwitchSound();
  _Refresh();
}

}  // namespace game
