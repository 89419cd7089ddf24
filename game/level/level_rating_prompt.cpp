// The rating prompt: after a rate-me level has been won, "next" asks the player once for a
// rating before the next level. A message box announces the free bombs, the rating panel asks,
// a thank-you box follows a rating; closing any of them goes on to the next level.
#include <string>

#include "engine/base/log.h"
#include "engine/scene/engine.h"
#include "engine/scene/scene_loader.h"
#include "engine/ui/text.h"
#include "game/core/constants.h"
#include "game/core/game_manager.h"
#include "game/core/init_game.h"
#include "game/level/level_controller.h"
#include "game/ui/message_box_controller.h"
#include "game/ui/rating_panel_controller.h"
#include "platform/analytics.h"

namespace game {

namespace {
eng::PreferencesStore& Prefs() { return eng::Engine::Get().prefs(); }

MessageBoxController* OpenBox(const eng::TemplateRef& tmpl, eng::SceneObject*& made) {
  made = tmpl.empty() ? nullptr : eng::Instantiate(tmpl);
  return made ? made->GetComponentInChildren<MessageBoxController>(true) : nullptr;
}

void ReplaceAll(std::string& text, const std::string& what, const std::string& with) {
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
}
}  // namespace

// The one place that decides whether "next" opens the rating prompt.
bool LevelController::ShouldOpenRatingPrompt() const {
  auto& prefs = Prefs();
  return prefs.GetInt(Constants::RATING_WAS_SHOWED_KEY) == 0 && prefs.GetInt(Constants::SHOULD_SHOW_RATING_KEY) == 1;
}

bool LevelController::OpenRatingPrompt() {
  // Until the game ships its rating panels there is nothing to show, and the prompt is not
  // used up: the player goes straight on.
  if (panelFreeBombsGivenTemplate.empty() || panelRatingTemplate.empty()) return false;

  skipNextBreakStep = true;
  GameManager& manager = GameManager::Instance();
  manager.deviceDataSaves.Set(Constants::RATING_WAS_SHOWED_KEY, 1);
  auto& prefs = Prefs();
  prefs.SetInt(Constants::RATING_WAS_SHOWED_LOCAL_KEY, 1);
  prefs.SetInt(Constants::RATING_WAS_SHOWED_KEY, 1);
  manager.HandleCloudBombsSync(true);

  manager.gameState = GameState::RATING;
  if (eng::SceneObject* panel = _winPanel.Get()) panel->SetActive(false);

  eng::SceneObject* made = nullptr;
  MessageBoxController* box = OpenBox(panelFreeBombsGivenTemplate, made);
  if (box) {
    if (eng::Text* text = box->messageText.Get()) {
      std::string message = text->text;
      ReplaceAll(message, "jopaX", std::to_string(Constants::BOMBS_FOR_RATING));
      box->SetText(message);
    }
    eng::Handle<LevelController> self(this);
    box->actionByClose = [self] {
      if (LevelController* level = self.Get()) level->_OpenRatingPanel();
    };
  } else {
    if (made) eng::Destroy(made);
    _OpenRatingPanel();
  }
  platform::Analytics::Get().CustomEvent("Rating popup");
  return true;
}

void LevelController::_OpenRatingPanel() {
  if (GameManager::Instance().canShowNativeRating) {
    InitGame::ShowRatingIosPopup();
    CloseRating();
    return;
  }
  // The panel closes through CloseRating and thanks through ThanksForRating.
  _ratingPanel = eng::Instantiate(panelRatingTemplate);
  RatingPanelController* panel =
      _ratingPanel ? _ratingPanel->GetComponentInChildren<RatingPanelController>(true) : nullptr;
  if (!panel) {
    eng::Log::Error("the rating panel (", panelRatingTemplate.path, ") has no RatingPanelController");
    if (eng::SceneObject* made = _ratingPanel.Get()) eng::Destroy(made);
    _ratingPanel.Reset();
    CloseRating();
    return;
  }
  eng::Handle<LevelController> self(this);
  panel->actionByClose = [self] {
    if (LevelController* level = self.Get()) level->CloseRating();
  };
  panel->actionByRate = [self] {
    if (LevelController* level = self.Get()) level->ThanksForRating();
  };
}

void LevelController::ThanksForRating() {
  returnInGameToShowThanksForRating = false;
  if (eng::SceneObject* panel = _ratingPanel.Get()) eng::Destroy(panel);
  _ratingPanel.Reset();
  eng::SceneObject* made = nullptr;
  MessageBoxController* box = OpenBox(panelThanksForRatingTemplate, made);
  if (!box) {
    if (made) eng::Destroy(made);
    CloseRating();
    return;
  }
  _thanksBox = made;
  box->destroyBoxWhenClose = false;
  eng::Handle<LevelController> self(this);
  box->actionByClose = [self] {
    if (LevelController* level = self.Get()) level->CloseRating();
  };
}

void LevelController::CloseRating() {
  GameManager::Instance().gameState = GameState::LEVEL;
  ActualNextLevel();
}

}  // namespace game
