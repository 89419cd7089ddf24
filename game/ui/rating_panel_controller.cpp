/*
 * Takes a star rating and sends the player on to a link. Start hides the stars and puts the rate
 * button to sleep; PressStar records the choice and wakes it; RateMeNowHandler opens the link and
 * passes control to the opener's action or the level. Rating and closing both set _closed, so
 * whichever comes first shuts out the other.
 */
#include "game/ui/rating_panel_controller.h"

#include "engine/base/log.h"
#include "engine/render/device_facts.h"
#include "engine/scene/engine.h"
#include "engine/scene/reflection.h"
#include "engine/time/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/core/level_controller_base.h"
#include "platform/analytics.h"
#include "platform/link_opener.h"
#include "platform/link_settings.h"

namespace game {

TC_REGISTER_COMPONENT_BASE(RatingPanelController, PanelBase) {
  t.Field("starsArray", &RatingPanelController::starsArray)
      .Field("objectsToHide", &RatingPanelController::objectsToHide)
      .Field("rateMeButton", &RatingPanelController::rateMeButton)
      .Field("rateMeText", &RatingPanelController::rateMeText)
      .Field("reteMeButtonImage", &RatingPanelController::reteMeButtonImage)
      .Method("PressStar1", &RatingPanelController::PressStar1)
      .Method("PressStar2", &RatingPanelController::PressStar2)
      .Method("PressStar3", &RatingPanelController::PressStar3)
      .Method("PressStar4", &RatingPanelController::PressStar4)
      .Method("PressStar5", &RatingPanelController::PressStar5)
      .Method("RateMeNowHandler", &RatingPanelController::RateMeNowHandler)
      .Method("CloseHandler", &RatingPanelController::CloseHandler);
}

std::string RatingPanelController::FeedbackSubject() {
  return "Tumbo Critters, v. " + eng::DeviceFacts::Get().appVersion + ", Linux";
}

void RatingPanelController::Start() {
  InitPanel(nullptr);
  // Only a warning: PressStar walks the list at its real length, so a wrong count still works with
  // the pictures there are.
  if (starsArray.size() != 5) eng::Log::Warn("rating panel: ", starsArray.size(), " stars instead of five");
  SetRateButtonActive(false);
  for (auto& star : starsArray)
    if (eng::SceneObject* s = star.Get()) s->SetActive(false);
}

// Dims the picture and label along with the button, and ties the wobble to the same state.
void RatingPanelController::SetRateButtonActive(bool active) {
  if (eng::Button* button = rateMeButton.Get()) button->interactable = active;
  if (eng::Image* image = reteMeButtonImage.Get()) image->color = {1, 1, 1, active ? 1.0f : kInactiveAlpha};
  if (eng::Text* label = rateMeText.Get()) label->color.a = active ? 1.0f : kInactiveAlpha;
  eng::SceneObject* wobbling = rateMeButton.Get() ? &rateMeButton->gameObject() : nullptr;
  if (!wobbling) return;
  auto& tweens = eng::Engine::Get().tweens();
  // Stopped even when the button is to stay active: each new star press comes through here and
  // would otherwise start a second wobble on top of the first.
  tweens.StopByName(wobbling, kShakeTween);
  if (!active) return;
  // The wobble keeps its pace while the level behind the panel stands still.
  eng::TweenOptions wobble;
  wobble.name = kShakeTween;
  wobble.time = 1;
  wobble.local = true;
  wobble.realtime = true;
  wobble.loop = eng::LoopType::Loop;
  tweens.ShakeRotation(wobbling, {0, 0, 2}, wobble);
}

void RatingPanelController::PressStar(int stars) {
  if (stars < 1 || stars > 5) return;
  PlayButtonClick();
  SetRateButtonActive(true);
  currentStars = stars;
  // Sets every picture, not just the chosen one: 3 stars show indexes 0 to 2 and hide 3 and 4, so
  // a lower second choice puts stars out again.
  for (size_t i = 0; i < starsArray.size(); ++i)
    if (eng::SceneObject* s = starsArray[i].Get()) s->SetActive(static_cast<int>(i) < stars);
}

void RatingPanelController::RateMeNowHandler() {
  // currentStars is 0 until a star is pressed, so there is nothing to rate before that.
  if (currentStars < 1 || _closed) return;
  PlayButtonClick();
  for (auto& object : objectsToHide)
    if (eng::SceneObject* o = object.Get()) o->SetActive(false);
  platform::Analytics::Get().CustomEvent("Rated with " + std::to_string(currentStars) + " stars");
  LevelControllerBase* level = LevelControllerBase::Running();
  const platform::LinkSettings& links = platform::Links();
  if (currentStars > 3) {
    // Set before the link is tried, and it stays set if the link fails.
    if (level) level->returnInGameToShowThanksForRating = true;
    // A missing or failed link is only logged; the player is still thanked below.
    if (links.storePage.empty() || !platform::OpenLink(links.storePage))
      eng::Log::Warn("rating panel: the store page could not be opened");
  } else {
    if (links.feedbackAddress.empty() ||
        !platform::OpenLink(platform::MailtoLink(links.feedbackAddress, FeedbackSubject())))
      eng::Log::Warn("rating panel: the feedback e-mail could not be opened");
  }
  // A desktop's browser opens beside the game, which keeps its focus, so no return to the game
  // would ever bring the thanks: they come as soon as the link is on its way.
  _closed = true;
  // The opener's action takes the place of the level's thanks. The panel destroys itself only when
  // there is neither; otherwise its removal is left to the one called.
  if (actionByRate) {
    // Called through a copy, because the action may destroy the panel or replace the member while
    // it runs.
    auto action = actionByRate;
    action();
  } else if (level) {
    level->ThanksForRating();
  } else {
    eng::Destroy(&gameObject());
  }
}

void RatingPanelController::CloseHandler() {
  if (_closed) return;
  // Set before the action, so an action that calls back into CloseHandler returns at once.
  _closed = true;
  PlayButtonClick();
  if (actionByClose) {
    auto action = actionByClose;
    action();
  }
  // Happens with or without an action, so an opener needn't remove the panel itself after a close.
  eng::Destroy(&gameObject());
}

}  // namespace game
