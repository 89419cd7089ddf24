/*
 * Gives panels their shared set-up, slide and back-key handling. InitPanel finds the canvas and
 * buttons, measures the body and, for a panel that drops in, starts the slide through MovePanel.
 * The slide is a routine that eases the body between 0 and the measured height, then runs the
 * stored action. The flag set by SetActiveButtons governs both the collected buttons and the back
 * key.
 */
#include "game/ui/panel_base.h"

#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/scene/engine.h"
#include "engine/scene/reflection.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "game/core/game_manager.h"
#include "game/core/init_game.h"

namespace game {

// Scene data and calls by name find members through these strings, so the spelling must stay as it
// is, even where it looks odd.
TC_REGISTER_COMPONENT(PanelBase) {
  t.Field("parentsWithButtns", &PanelBase::parentsWithButtns)
      .Field("parentForMove", &PanelBase::parentForMove)
      .Field("backPanel", &PanelBase::backPanel)
      .Field("shouldDropDown", &PanelBase::shouldDropDown)
      .Field("shouldBeDestroyedWhenDropUp", &PanelBase::shouldBeDestroyedWhenDropUp)
      .Method("BackPuttonPressed", &PanelBase::BackPuttonPressed);
}

namespace {
// Each slide step closes this share of the distance left, so the body decelerates into place.
constexpr float kSlideShare = 0.3f;
constexpr float kSlideStepSeconds = 0.01f;
constexpr float kSlideEndMargin = 0.01f;
}  // namespace

void PlayButtonClick() {
  if (InitGame* root = InitGame::Instance.Get()) root->PlayUISound(UISoundType::ButtonClick);
}

// The action is stored, not run here: if the panel doesn't drop in, it waits for the end of a
// later MovePanel.
void PanelBase::InitPanel(std::function<void()> pActionAfterDrop) {
  tempActionAfterDrop = std::move(pActionAfterDrop);

  eng::Canvas* canvas = GetComponent<eng::Canvas>();
  if (!canvas) canvas = gameObject().GetComponentInParent<eng::Canvas>();
  if (!canvas) canvas = GetComponentInChildren<eng::Canvas>(true);
  _canvasUI = canvas;
  if (canvas) canvas->SetWorldCamera(eng::Camera::main());

  // Emptied first so that a second set-up doesn't list the same buttons twice.
  _buttons.clear();
  for (const auto& parent : parentsWithButtns) {
    eng::SceneObject* p = parent.Get();
    if (!p) continue;
    for (eng::Transform* child : p->transform().children())
      if (auto* button = child->gameObject().GetComponent<eng::Button>()) _buttons.emplace_back(button);
  }

  // Must come before MovePanel, which starts the body from the height measured here.
  PlaceForDrop();
  if (shouldDropDown) MovePanel(true);
}

void PanelBase::PlaceForDrop() {
  eng::RectTransform* body = parentForMove.Get();
  if (!body) return;
  float scale = 1;
  if (eng::RectTransform* back = backPanel.Get()) scale = back->transform().localScale().y;
  _height = body->rect().h * scale;
  if (shouldDropDown) body->SetAnchoredPosition({body->anchoredPosition().x, _height});
}

void PanelBase::MovePanel(bool down) {
  _isDroppingDown = down;
  if (eng::RectTransform* body = parentForMove.Get()) {
    eng::Vec2 p = body->anchoredPosition();
    // The body jumps to the start of the slide: a slide out begins at 0 even if the body was still
    // on its way down.
    body->SetAnchoredPosition({p.x, down ? _height : 0.0f});
  }
  // Two routines running at once would both move the same body, so the earlier one is stopped.
  if (_slide) StopRoutine(_slide);
  _slide = StartRoutine(_Slide());
}

eng::Routine PanelBase::_Slide() {
  // Real-time steps: the slide keeps its pace while the game is paused.
  for (;;) {
    co_await eng::RealSeconds(kSlideStepSeconds);
    eng::RectTransform* body = parentForMove.Get();
    float y = body ? body->anchoredPosition().y : 0.0f;
    float target = _isDroppingDown ? 0.0f : _height;
    float next = y + (target - y) * kSlideShare;
    // Each step leaves 70% of the distance, so the target itself is only approached: from 100 the
    // body goes to 70, 49, 34.3 and so on. The margin ends the slide once less than 0.01 is left.
    // A height of 0 ends it on the first step.
    bool ended = _isDroppingDown ? next - kSlideEndMargin < 0 : _height < next + kSlideEndMargin;
    if (!ended) {
      if (body) body->SetAnchoredPosition({body->anchoredPosition().x, next});
      continue;
    }
    if (!_isDroppingDown && shouldBeDestroyedWhenDropUp) eng::Destroy(&gameObject());
    // Cleared before the action runs, so isSliding() is already false inside it and a MovePanel
    // called from there doesn't stop the routine that is running it.
    _slide = {};
    if (tempActionAfterDrop) {
      // A copy: the action may replace itself or end the panel.
      auto action = tempActionAfterDrop;
      action();
    }
    // Covers the last fraction the margin left over. The body is looked up again because the
    // action may have removed it.
    if (eng::RectTransform* b = parentForMove.Get()) b->SetAnchoredPosition({b->anchoredPosition().x, target});
    co_return;
  }
}

bool PanelBase::isSliding() const { return _slide && eng::Engine::Get().routines().IsRunning(_slide); }

void PanelBase::SetActiveButtons(bool active) {
  for (const auto& b : _buttons)
    if (eng::Button* button = b.Get()) button->interactable = active;
  _isButtonsActive = active;
}

void PanelBase::CheckBackKey() {
  if (!eng::Input::GetKeyDown(eng::Key::Escape) || !_isButtonsActive) return;
  if (GameManager::Instance().gameState == GameState::AD_SHOWING) return;
  BackPuttonPressed();
}

void PanelBase::Update() { CheckBackKey(); }

}  // namespace game
