#pragma once
// The aim guide of the level HUD. While the player holds a shot (finger, mouse or the pad's A),
// a dotted arc shows the first moments of the bomb's flight from the muzzle at the launch
// velocity the release would give (the cannon's own formula, gravity, the physics step; nothing
// it might hit). The dots are evenly spaced in time, so their spacing and the arc's length grow
// with the power; a faint line of dots from the muzzle to the finger and a ring at the finger
// with the power in per cent say that the release point's distance sets it. The path the last
// counted shot really flew stays drawn faintly until the next shot, and with a pad the stick's
// aim point shows as cross hairs.
//
// It is drawn on the HUD canvas, reads only what the cannon and the bomb already know, and
// while nothing is shown its objects are inactive. The "AimGuideToggle" setting switches it
// off altogether.
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/math.h"
#include "engine/render/sprite.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace eng {
class Image;
class RectTransform;
class Text;
}  // namespace eng

namespace game {

class CannonController;

class AimGuideController : public eng::Component {
 public:
  // The stored setting: 1 shows the guide (the default when nothing is stored), 0 hides it.
  static constexpr std::string_view kSettingKey = "AimGuideToggle";
  static bool IsSwitchedOn();

  // ---- Set in the HUD template ----------------------------------------------------------------
  eng::SpriteRef dotSprite;        // a dot of the arc (and, smaller, of the pull and the trail)
  eng::SpriteRef powerMarkSprite;  // the ring at the finger
  eng::SpriteRef padAimSprite;     // the pad's cross hairs
  eng::Handle<eng::RectTransform> powerLabel;  // a small plank over the ring, moved with it
  eng::Handle<eng::Text> powerText;            // on the plank: the power in per cent
  float seconds = 0.7f;  // of flight the arc shows
  int arcDots = 14;
  int pullDots = 7;
  int trailDots = 48;    // the last shot's path, at most
  float dotSize = 22;    // canvas units
  // The launch speed shown as 100 %; faster shots read above it.
  float fullPowerSpeed = 35;

  void Start() override;
  void LateUpdate() override;

  // ---- What tests read --------------------------------------------------------------------------
  // The world points of the arc now shown (empty while hidden).
  const std::vector<eng::Vec2>& arcPoints() const { return _arc; }
  const std::vector<eng::Vec2>& trailPoints() const { return _trail; }
  // The power the ring shows, in per cent (0 while hidden).
  int shownPower() const { return _shownPower; }
  bool padAimShown() const { return _padShown; }

  // The flight from `from` at `velocity` under `gravity`, stepped as the physics steps it
  // (1/60 s) for `seconds`, as `points` points spread evenly over the flight.
  static std::vector<eng::Vec2> PredictFlight(eng::Vec2 from, eng::Vec2 velocity, eng::Vec2 gravity, float seconds,
                                              int points);

 private:
  eng::Image* _MakeImage(const char* name, const eng::SpriteRef& sprite, float size);
  void _Place(eng::Image* image, eng::Vec2 world, float alpha, float scale = 1);
  void _HideFrom(std::vector<eng::Handle<eng::Image>>& images, size_t from);
  void _Sample(CannonController& cannon);
  void _SetShown(bool shown);

  std::vector<eng::Handle<eng::Image>> _arcImages, _pullImages, _trailImages;
  eng::Handle<eng::Image> _ring, _padAim;
  eng::Handle<eng::RectTransform> _area;
  std::vector<eng::Vec2> _arc, _trail;
  int _shownPower = 0;
  std::string _powerFormat = "{0}%";
  bool _padShown = false;
  bool _on = true;
  bool _shown = false;
  int _trailShot = 0;  // the counted shot the trail belongs to
  // What the dots were last placed for.
  eng::Affine2 _placedView{};
  bool _viewPlaced = false;
  size_t _trailPlaced = static_cast<size_t>(-1);
  bool _arcPlaced = false;
  eng::Vec3 _placedFinger{}, _placedMuzzle{};
  int _trailFrame = 0;
};

}  // namespace game
