/*
 * Builds the credits once in Start and then moves their holder in Update. AddLine hangs the lines
 * one below the other and leaves in _initPosition.y the negative total height, which Update uses
 * to tell when the last line has gone by. Two timed calls release the roll and the Escape key.
 * Closing removes nothing here: CloseInfoPanel posts a notification, and the main menu fades the
 * screen and destroys the panel.
 */
#include "game/ui/info_panel_controller.h"

#include "engine/base/log.h"
#include "engine/input/input.h"
#include "engine/input/keys.h"
#include "engine/scene/reflection.h"
#include "engine/scene/scene_loader.h"
#include "engine/time/time.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/core/constants.h"
#include "game/core/game_manager.h"
#include "game/core/info_data.h"
#include "game/core/init_game.h"
#include "game/core/notification_center.h"

namespace game {

TC_REGISTER_COMPONENT_BASE(InfoPanelController, PanelBase) {
  t.Field("titleBigTemplate", &InfoPanelController::titleBigTemplate)
      .Field("titleTemplate", &InfoPanelController::titleTemplate)
      .Field("subTitleTemplate", &InfoPanelController::subTitleTemplate)
      .Field("textTemplate", &InfoPanelController::textTemplate)
      .Field("linkTemplate", &InfoPanelController::linkTemplate)
      .Field("parentForText", &InfoPanelController::parentForText)
      .Method("CloseInfoPanel", &InfoPanelController::CloseInfoPanel);
}

// The comparison is exact, so "Title" matches none of the names and gets the link template.
const eng::TemplateRef& InfoPanelController::TemplateFor(const std::string& style) const {
  if (style == "titleBig") return titleBigTemplate;
  if (style == "title") return titleTemplate;
  if (style == "subTitle") return subTitleTemplate;
  if (style == "text") return textTemplate;
  return linkTemplate;
}

void InfoPanelController::Start() {
  InitPanel(nullptr);
  eng::RectTransform* holder = parentForText.Get();
  if (!holder) {
    eng::Log::Error("credits panel: no parentForText to hold the lines");
  } else {
    for (const InfoData& line : GameManager::Instance().infoPageData) AddLine(line);
  }
  // The panel covers its canvas unless it has a rectangle of its own.
  float ownHeight = 0;
  if (auto* own = GetComponent<eng::RectTransform>()) ownHeight = own->rect().h;
  else if (eng::Canvas* canvas = canvasUI()) ownHeight = canvas->size().y;
  // Half the panel's height plus 50 units of slack: a 720-unit panel gives 410.
  _frontierForScroll = 50 + ownHeight / 2;
  Invoke("_StartScroll", kScrollDelay, [this] { _StartScroll(); });
  Invoke("canUseBackButton", kBackKeyDelay, [this] { canUseBackButton = true; });
}

// Precondition: parentForText resolves; Start checks it before adding the first line.
void InfoPanelController::AddLine(const InfoData& line) {
  const eng::TemplateRef& tmpl = TemplateFor(line.nameTemplate);
  eng::RectTransform* holder = parentForText.Get();
  eng::SceneObject* made = tmpl.empty() ? nullptr : eng::Instantiate(tmpl, std::nullopt, &holder->gameObject());
  eng::Text* text = made ? made->GetComponentInChildren<eng::Text>(true) : nullptr;
  auto* rect = made ? made->GetComponent<eng::RectTransform>() : nullptr;
  if (!text || !rect) {
    eng::Log::Warn("credits panel: no text template for the style \"", line.nameTemplate, "\"");
    // A copy without a text or rectangle is removed again, and _initPosition stays, so a skipped
    // line leaves no gap.
    if (made) eng::Destroy(made);
    return;
  }
  text->text = line.text;
  if (line.arial)
    if (InitGame* root = InitGame::Instance.Get()) text->font = root->arialFont;
  made->transform().SetLocalScale({1, 1, 1});
  // Each line hangs from its top edge, as tall as its wrapped text, so the next starts where it ends.
  rect->pivot = {0.5f, 1};
  rect->SetAnchoredPosition({_initPosition.x, _initPosition.y});
  // Measured after the text and font are set, since both decide how the lines wrap.
  float height = text->preferredHeight();
  rect->SetSizeWithCurrentAnchors(1, height);
  _initPosition.y -= height;
}

void InfoPanelController::_StartScroll() {
  _isScrolling = true;
  _wasStarted = true;
}

void InfoPanelController::Update() {
  // Clicks count from the first start of the roll, so one made during the initial delay cannot
  // start it early.
  if (_wasStarted && eng::Input::GetMouseButtonDown(0)) _isScrolling = !_isScrolling;

  eng::RectTransform* holder = parentForText.Get();
  if (_isScrolling && holder) {
    eng::Vec2 at = holder->anchoredPosition();
    at.y += _speedScrolling * eng::Time::deltaTime();
    // Past the top: the roll starts again with its first line just under the bottom.
    if (at.y + _initPosition.y > _frontierForScroll) at = {0, -_frontierForScroll};
    holder->SetAnchoredPosition(at);
  }

  if (eng::Input::GetKeyDown(eng::Key::Escape) && canUseBackButton && isButtonsActive() &&
      GameManager::Instance().gameState == GameState::INFO_PANEL)
    CloseInfoPanel();
}

void InfoPanelController::CloseInfoPanel() {
  // The panel lives on while the main menu's fade runs, so a second click or Escape must not post
  // again.
  if (_closed) return;
  _closed = true;
  NotificationCenter::getI().postNotification(Constants::CLOSE_INFO_PANEL_NOTIFY, &gameObject());
}

}  // namespace game
