/*
 * Draws the aiming help of cannon levels on the HUD: the predicted arc of the held shot, a dotted
 * pull line to the finger with a power label, the path of the last counted shot, and the gamepad's
 * aim mark. Start makes a fixed set of hidden images, and LateUpdate then samples the flying bomb,
 * predicts the arc and places or hides those images. What was placed last is remembered, so an
 * unchanged arc or trail is left alone; hiding the guide through _SetShown drops that memory.
 */
#include "game/level/aim_guide_controller.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/camera.h"
#include "engine/scene/engine.h"
#include "engine/scene/reflection.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/core/game_manager.h"
#include "game/core/init_game.h"
#include "game/core/utils.h"
#include "game/level/cannon_ball_controller.h"
#include "game/level/cannon_controller.h"
#include "game/level/level_controller.h"

namespace game {

TC_REGISTER_COMPONENT(AimGuideController) {
  t.Field("dotSprite", &AimGuideController::dotSprite)
      .Field("powerMarkSprite", &AimGuideController::powerMarkSprite)
      .Field("padAimSprite", &AimGuideController::padAimSprite)
      .Field("powerLabel", &AimGuideController::powerLabel)
      .Field("powerText", &AimGuideController::powerText)
      .Field("seconds", &AimGuideController::seconds)
      .Field("arcDots", &AimGuideController::arcDots)
      .Field("pullDots", &AimGuideController::pullDots)
      .Field("trailDots", &AimGuideController::trailDots)
      .Field("dotSize", &AimGuideController::dotSize)
      .Field("fullPowerSpeed", &AimGuideController::fullPowerSpeed);
}

namespace {

constexpr float kStep = 1.0f / 60;  // the physics step
constexpr float kPullAlpha = 0.55f;
constexpr float kTrailAlpha = 0.3f;
constexpr float kTrailScale = 0.8f;
constexpr float kPullScale = 0.6f;
constexpr int kTrailEveryFrames = 3;  // a trail point every this many frames of flight
constexpr float kRingSize = 76;
constexpr float kPadAimSize = 64;
constexpr float kLabelGap = 26;  // from the ring's top to the label's centre

}  // namespace

bool AimGuideController::IsSwitchedOn() {
  // With nothing stored the guide is on; only a stored 0 switches it off.
  return eng::Engine::Get().prefs().GetInt(kSettingKey, 1) != 0;
}

std::vector<eng::Vec2> AimGuideController::PredictFlight(eng::Vec2 from, eng::Vec2 velocity, eng::Vec2 gravity,
                                                         float seconds, int points) {
  std::vector<eng::Vec2> out;
  if (points <= 0 || seconds <= 0) return out;
  // A time under half a step would round to no steps, so at least one is taken: 0.005 s is 0.3 of
  // a step and still gives one point.
  int steps = std::max(1, static_cast<int>(std::lround(seconds / kStep)));
  out.reserve(static_cast<size_t>(points));
  eng::Vec2 p = from, v = velocity;
  for (int i = 1; i <= steps; ++i) {
    // As the physics integrates: velocity first, then position with the new velocity.
    v += gravity * kStep;
    // The start point itself is not returned. With 60 steps and 20 points, a point is kept at
    // steps 3, 6 and so on to 60. If more points than steps are asked for, each step gives one, so
    // the result can be shorter than requested.
    p += v * kStep;
    // Points spread evenly over the steps, the last one at the end.
    if (i * points / steps != (i - 1) * points / steps) out.push_back(p);
  }
  return out;
}

eng::Image* AimGuideController::_MakeImage(const char* name, const eng::SpriteRef& sprite, float size) {
  eng::SceneObject* object = eng::SceneObject::Create(name, &gameObject());
  auto* rect = object->AddComponent<eng::RectTransform>();
  // Anchors and pivot in the middle make the anchored position an offset from the parent's centre,
  // which is what _Place computes.
  rect->anchorMin = rect->anchorMax = rect->pivot = {0.5f, 0.5f};
  rect->sizeDelta = {size, size};
  auto* image = object->AddComponent<eng::Image>();
  image->sprite = sprite;
  image->preserveAspect = true;
  // The marks lie under the finger and must not take the press meant for aiming.
  image->raycastTarget = false;
  // An image stays off until _Place gives it a position, so it never flashes at the centre.
  object->SetActive(false);
  return image;
}

void AimGuideController::Start() {
  _on = IsSwitchedOn();
  _area = GetComponent<eng::RectTransform>();
  if (!_on) {
    // Switched off, the guide returns before any image is made, and LateUpdate tests _on as well.
    gameObject().SetActive(false);
    return;
  }
  // Drawn in this order: the trail under the pull, the pull under the arc, the marks on top.
  for (int i = 0; i < trailDots; ++i) _trailImages.emplace_back(_MakeImage("trailDot", dotSprite, dotSize));
  for (int i = 0; i < pullDots; ++i) _pullImages.emplace_back(_MakeImage("pullDot", dotSprite, dotSize));
  for (int i = 0; i < arcDots; ++i) _arcImages.emplace_back(_MakeImage("arcDot", dotSprite, dotSize));
  _padAim = _MakeImage("padAim", padAimSprite, kPadAimSize);
  _ring = _MakeImage("powerMark", powerMarkSprite, kRingSize);
  // The per-cent label goes over the ring, so it is drawn after it.
  if (eng::RectTransform* label = powerLabel.Get()) {
    // The label needs the same parent as the ring, because LateUpdate derives its anchored
    // position from the ring's. As a child it is also switched off by _SetShown.
    label->gameObject().transform().SetParent(&gameObject().transform(), false);
    label->gameObject().SetActive(false);
  }
  // "Power 73%": the word says what the distance of the release point sets.
  LocalizationItem item = Utils::GetLocalizedString("_loc_hudPower");
  // A text without the placeholder gets one at its end, so "Power" becomes "Power {0}%".
  // LateUpdate replaces the placeholder without checking for it, and std::string::replace throws
  // when given npos.
  _powerFormat = item.text.find("{0}") == std::string::npos ? item.text + " {0}%" : item.text;
  if (eng::Text* text = powerText.Get(); text && item.arial && InitGame::Instance) text->font = InitGame::Instance->arialFont;
  _SetShown(false);
}

void AimGuideController::_SetShown(bool shown) {
  if (_shown == shown) return;
  // Showing only records the state and switches nothing on; _Place activates each image as it is
  // needed.
  _shown = shown;
  if (!shown) {
    // Shown again, every dot is placed anew.
    _viewPlaced = _arcPlaced = false;
    // The largest size_t cannot equal a real trail length, so the next shown frame places the
    // trail again.
    _trailPlaced = static_cast<size_t>(-1);
  }
  // The HUD canvas redraws nothing of the guide while it is hidden.
  for (eng::Transform* child : gameObject().transform().children())
    if (!shown) child->gameObject().SetActive(false);
}

void AimGuideController::_Place(eng::Image* image, eng::Vec2 world, float alpha, float scale) {
  eng::Camera* camera = eng::Camera::main();
  eng::RectTransform* area = _area.Get();
  if (!image || !camera || !area) return;
  // World to screen, screen to the guide's own rectangle, then measured from that rectangle's
  // centre to match the centred anchors.
  eng::Vec2 local = area->ScreenToLocal(camera->WorldToScreen(world)) - area->rect().center();
  eng::SceneObject& object = image->gameObject();
  if (!object.activeSelf()) object.SetActive(true);
  // Only what changed is set, so a still guide dirties nothing the canvas would redo.
  if (auto* rect = object.GetComponent<eng::RectTransform>(); rect && rect->anchoredPosition() != local)
    rect->SetAnchoredPosition(local);
  if (object.transform().localScale() != eng::Vec3{scale, scale, 1}) object.transform().SetLocalScale({scale, scale, 1});
  if (image->color.a != alpha) image->color.a = alpha;
}

void AimGuideController::_HideFrom(std::vector<eng::Handle<eng::Image>>& images, size_t from) {
  for (size_t i = from; i < images.size(); ++i)
    if (eng::Image* image = images[i].Get(); image && image->gameObject().activeSelf()) image->gameObject().SetActive(false);
}

void AimGuideController::_Sample(CannonController& cannon) {
  // A new counted shot replaces the old path; its own is gathered while its bomb flies.
  if (cannon.countedShots() != _trailShot) {
    _trailShot = cannon.countedShots();
    _trail.clear();
    _trailFrame = 0;
  }
  CannonBallController* bomb = cannon.lastBomb();
  // Without a bomb, or once trailDots points are gathered, the path stays as it is and remains on
  // show.
  if (!bomb || static_cast<int>(_trail.size()) >= trailDots) return;
  // The counter moves only while there is a bomb, so its frames 0, 3, 6 and so on are sampled.
  if (_trailFrame++ % kTrailEveryFrames != 0) return;
  eng::Vec2 p = bomb->transform().position().xy();
  // The minimum distance keeps a resting bomb from using up the dots on one spot.
  if (_trail.empty() || eng::Vec2::Distance(_trail.back(), p) > 0.05f) _trail.push_back(p);
}

void AimGuideController::LateUpdate() {
  // Cleared before the early returns, so that a hidden guide reports no arc, power or pad mark
  // from an earlier frame.
  _arc.clear();
  _shownPower = 0;
  _padShown = false;
  LevelController* level = LevelController::levelController.Get();
  CannonController* cannon = level && !level->eliminatorLevel ? level->_cannonScript.Get() : nullptr;
  if (!_on || !cannon || level->tutorialLevel) {
    _SetShown(false);
    return;
  }
  // Sampled before anything is decided about showing, so the path grows whether or not a new shot
  // is held.
  _Sample(*cannon);

  eng::Vec3 finger;
  bool holding = cannon->IsHoldingShot(finger);
  eng::Vec3 muzzle = cannon->MuzzlePosition();
  // The shot is computed from the clamped target, while the pull dots and the ring stay with the
  // finger itself.
  eng::Vec3 target = cannon->ClampTarget(finger);
  if (holding && !cannon->IsRefusedBySpeedGate(target)) {
    eng::Vec2 velocity = cannon->GetForceFrom(muzzle, target);
    // The last bomb's gravity scale stands in for the next one's; before there is a bomb, plain
    // gravity is used.
    float gravityScale = 1;
    if (CannonBallController* bomb = cannon->lastBomb())
      if (eng::RigidBody* body = bomb->GetBombRigidBody()) gravityScale = body->gravityScale();
    _arc = PredictFlight(muzzle.xy(), velocity, eng::Physics::gravity() * gravityScale, seconds, arcDots);
    // With a full speed of 10, a launch speed of 7.3 shows 73. Nothing here caps the figure at
    // 100.
    _shownPower = static_cast<int>(std::lround(velocity.Length() / fullPowerSpeed * 100));
  }
  bool padShown = eng::Input::padInUse() && !level->IsLevelPassed() && cannon->canControl;
  if (_arc.empty() && _trail.empty() && !padShown) {
    _SetShown(false);
    return;
  }
  _SetShown(true);

  // The dots stand still on the screen while the view, the trail and the held point do: then
  // nothing is placed again.
  eng::Camera* camera = eng::Camera::main();
  eng::Affine2 view = camera ? camera->ToScreen() : eng::Affine2{};
  bool viewSame = _viewPlaced && view == _placedView;
  _placedView = view;
  _viewPlaced = true;
  if (!viewSame || _trailPlaced != _trail.size()) {
    for (size_t i = 0; i < _trail.size() && i < _trailImages.size(); ++i)
      _Place(_trailImages[i].Get(), _trail[i], kTrailAlpha, kTrailScale);
    _HideFrom(_trailImages, _trail.size());
    _trailPlaced = _trail.size();
  }

  bool arcSame = viewSame && _arcPlaced && !_arc.empty() && finger == _placedFinger && muzzle == _placedMuzzle;
  // An empty arc clears the mark, so the next hold is placed anew even at the same finger
  // position.
  _arcPlaced = !_arc.empty();
  _placedFinger = finger;
  _placedMuzzle = muzzle;
  if (arcSame) {
    // As last frame.
  } else if (!_arc.empty()) {
    // The arc fades a little toward its end; the pull runs from the muzzle to the finger.
    for (size_t i = 0; i < _arc.size() && i < _arcImages.size(); ++i)
      _Place(_arcImages[i].Get(), _arc[i], 1.0f - 0.45f * static_cast<float>(i) / static_cast<float>(_arc.size()));
    // Images are left over when the prediction has fewer steps than arcDots: half a second gives
    // 30 points, so of 40 images the last 10 are hidden.
    _HideFrom(_arcImages, _arc.size());
    for (int i = 0; i < static_cast<int>(_pullImages.size()); ++i) {
      // Dividing by one more than the count keeps the dots off both ends: four images sit at 0.2,
      // 0.4, 0.6 and 0.8 of the way.
      float k = static_cast<float>(i + 1) / static_cast<float>(_pullImages.size() + 1);
      _Place(_pullImages[static_cast<size_t>(i)].Get(), eng::Vec2::Lerp(muzzle.xy(), finger.xy(), k), kPullAlpha, kPullScale);
    }
    _Place(_ring.Get(), finger.xy(), 1);
    if (eng::Text* text = powerText.Get()) {
      std::string shown = _powerFormat;
      shown.replace(shown.find("{0}"), 3, std::to_string(_shownPower));
      if (text->text != shown) text->text = shown;
    }
    if (eng::RectTransform* label = powerLabel.Get()) {
      if (!label->gameObject().activeSelf()) label->gameObject().SetActive(true);
      // The label's centre ends up 64 units above the ring's: 38 for half the ring and 26 for the
      // gap.
      if (auto* ring = _ring.Get() ? _ring->gameObject().GetComponent<eng::RectTransform>() : nullptr)
        label->SetAnchoredPosition(ring->anchoredPosition() + eng::Vec2{0, kRingSize * 0.5f + kLabelGap});
    }
  } else {
    // The trail or the pad mark still keeps the guide shown, so the parts of the held shot are
    // hidden one by one.
    _HideFrom(_arcImages, 0);
    _HideFrom(_pullImages, 0);
    if (eng::Image* ring = _ring.Get()) ring->gameObject().SetActive(false);
    if (eng::RectTransform* label = powerLabel.Get()) label->gameObject().SetActive(false);
  }

  _padShown = padShown;
  // The pad's point is not compared with last frame's here; _Place itself skips values that have
  // not changed.
  if (padShown) _Place(_padAim.Get(), cannon->padAimPoint().xy(), 1);
  else if (eng::Image* pad = _padAim.Get()) pad->gameObject().SetActive(false);
}

}  // namespace game
