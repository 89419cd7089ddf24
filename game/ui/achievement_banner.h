#pragma once
// The short notice a platform's game service shows when an achievement unlocks: a board drops
// in at the top of the screen with "Achievement unlocked", the achievement's name and its icon,
// stays a few seconds and rises away. It lives across scene changes and on real time, so a pause
// or a level's end does not hold it; unlocks that come together are shown one after another.
#include <deque>
#include <string>

#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace eng {
class Image;
class RectTransform;
class Text;
}  // namespace eng

namespace game {

class AchievementBanner : public eng::Component {
 public:
  static inline eng::Handle<AchievementBanner> Instance;  // the banner on screen, or empty
  static constexpr const char* kTemplate = "ui/achievementBanner";
  // Shows the notice, after those already waiting; false (logged) when the template cannot be made.
  static bool Show(const std::string& name, const std::string& iconSprite);

  static constexpr float kSlideSeconds = 0.35f;
  static constexpr float kHoldSeconds = 2.6f;

  // ---- Set in the template ------------------------------------------------------------------
  eng::Handle<eng::RectTransform> board;  // slides from above the screen's top edge
  eng::Handle<eng::Text> nameText;
  eng::Handle<eng::Image> icon;

  struct Notice {
    std::string name, icon;
  };
  std::deque<Notice> waiting;
  // Where the board is: 0 out of sight, 1 in place.
  float shown() const { return shown_; }

  void Update() override;
  void OnDestroy() override;

 private:
  void Present(const Notice& n);
  void Place();
  float clock_ = 0;  // seconds since the current notice began
  float shown_ = 0;
  bool presenting_ = false;
};

}  // namespace game
