/*
 * Keeps one banner object going and feeds it notices. Show queues a notice on the banner held in
 * Instance, or instantiates the template when there is none. Present fills in the board and
 * restarts the clock, Update advances that clock and Place turns it into a position. When a notice
 * ends, Update takes the next from the queue or destroys the banner's whole object tree.
 */
#include "game/ui/achievement_banner.h"

#include <algorithm>

#include "engine/base/log.h"
#include "engine/render/sprite_sheet.h"
#include "engine/scene/reflection.h"
#include "engine/scene/scene_loader.h"
#include "engine/time/time.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace game {

TC_REGISTER_COMPONENT(AchievementBanner) {
  t.Field("board", &AchievementBanner::board).Field("nameText", &AchievementBanner::nameText).Field("icon", &AchievementBanner::icon);
}

bool AchievementBanner::Show(const std::string& name, const std::string& iconSprite) {
  if (AchievementBanner* open = Instance.Get()) {
    open->waiting.push_back({name, iconSprite});
    return true;
  }
  eng::SceneObject* made = eng::Instantiate(std::string(kTemplate));
  AchievementBanner* banner = made ? made->GetComponentInChildren<AchievementBanner>(true) : nullptr;
  if (!banner) {
    eng::Log::Error("achievement \"", name, "\" not announced: template ", kTemplate, " has no AchievementBanner");
    if (made) eng::Destroy(made);
    return false;
  }
  eng::DontDestroyOnLoad(made);
  Instance = banner;
  banner->Present({name, iconSprite});
  return true;
}

void AchievementBanner::Present(const Notice& n) {
  presenting_ = true;
  clock_ = 0;
  if (auto* t = nameText.Get()) t->text = n.name;
  if (auto* image = icon.Get()) {
    image->sprite = n.icon.empty() ? eng::SpriteRef{} : eng::SpriteLibrary::Get().Find(n.icon);
    image->SetEnabled(static_cast<bool>(image->sprite));
  }
  Place();
}

void AchievementBanner::Place() {
  // With a 0.35 s slide and a 2.6 s hold, the way out starts at 2.95 s. At 0.175 s `in` is 0.5,
  // which eases to 0.75.
  const float in = std::clamp(clock_ / kSlideSeconds, 0.0f, 1.0f);
  const float out = std::clamp((clock_ - kSlideSeconds - kHoldSeconds) / kSlideSeconds, 0.0f, 1.0f);
  // Eased in and out: the board drops quickly and settles, then lifts off.
  auto ease = [](float x) { return 1 - (1 - x) * (1 - x); };
  shown_ = ease(in) * (1 - out * out);
  if (auto* rect = board.Get()) {
    // A board 100 high gives 140, so y runs from 120 when hidden to -20 when in place.
    float h = rect->sizeDelta.y + 40;
    rect->SetAnchoredPosition({rect->anchoredPosition().x, -20 + (1 - shown_) * h});
  }
}

void AchievementBanner::Update() {
  if (!presenting_) return;
  clock_ += eng::Time::unscaledDeltaTime();
  Place();
  if (clock_ < 2 * kSlideSeconds + kHoldSeconds) return;
  if (!waiting.empty()) {
    // Copied before the pop, which destroys the queue's element while Present still needs its
    // strings.
    Notice next = waiting.front();
    waiting.pop_front();
    Present(next);
    return;
  }
  presenting_ = false;
  // Emptied before the destruction, so a later Show makes a new banner instead of queueing here.
  if (Instance.Get() == this) Instance.Reset();
  eng::SceneObject* top = &gameObject();
  while (top->parent()) top = top->parent();
  eng::Destroy(top);
}

void AchievementBanner::OnDestroy() {
  if (Instance.Get() == this) Instance.Reset();
}

}  // namespace game
