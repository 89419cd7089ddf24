#pragma once
// The rating panel of the rating prompt: five stars to choose from and a "rate me" button that
// wakes (and wobbles) once a star is chosen. Four or five stars lead to the game's store page,
// fewer to a feedback e-mail; either way the level thanks the player. Closing runs the opener's
// action.
#include <functional>
#include <string>
#include <vector>

#include "engine/scene/handle.h"
#include "game/ui/panel_base.h"

namespace eng {
class Button;
class Image;
class Text;
}  // namespace eng

namespace game {

class RatingPanelController : public PanelBase {
 public:
  // ---- Set in the scene -----------------------------------------------------------------------
  std::vector<eng::Handle<eng::SceneObject>> starsArray;     // the five chosen-star pictures, in order
  std::vector<eng::Handle<eng::SceneObject>> objectsToHide;  // hidden once the player rates
  eng::Handle<eng::Button> rateMeButton;
  eng::Handle<eng::Text> rateMeText;
  eng::Handle<eng::Image> reteMeButtonImage;
  // Set by the opener.
  std::function<void()> actionByClose;
  std::function<void()> actionByRate;

  // ---- State ----------------------------------------------------------------------------------
  int currentStars = 0;

  static constexpr float kInactiveAlpha = 0.3f;
  static constexpr const char* kShakeTween = "shakePlusTween";

  void Start() override;
  void PressStar1() { PressStar(1); }
  void PressStar2() { PressStar(2); }
  void PressStar3() { PressStar(3); }
  void PressStar4() { PressStar(4); }
  void PressStar5() { PressStar(5); }
  void PressStar(int stars);
  void RateMeNowHandler();
  void CloseHandler();
  void BackPuttonPressed() override { CloseHandler(); }

  // "Tumbo Critters, v. 1.2.3, Linux": the subject of the feedback e-mail.
  static std::string FeedbackSubject();

 private:
  void SetRateButtonActive(bool active);
  bool _closed = false;
};

}  // namespace game
