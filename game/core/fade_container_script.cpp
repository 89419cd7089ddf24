/*
 * Collects the children's sprites at start, gives them their starting alpha and fades them when a
 * notification arrives. Start registers _Fade under notifyMessage; _Fade starts FadeRoutine, which
 * uses the first sprite still alive as the measure for all the others. The callback is bound to
 * this object, so OnDestroy takes it back.
 */
#include "game/core/fade_container_script.h"

#include <cmath>

#include "engine/scene/reflection.h"
#include "engine/time/time.h"
#include "game/core/notification_center.h"

namespace game {

TC_REGISTER_COMPONENT(FadeContainerScript) {
  t.Field("fadeType", &FadeContainerScript::fadeType)
      .Field("fadeSpeed", &FadeContainerScript::fadeSpeed)
      .Field("notifyMessage", &FadeContainerScript::notifyMessage)
      .Method("SwitchChilds", &FadeContainerScript::SwitchChilds);
}

void FadeContainerScript::Start() {
  _childsSRArray.clear();
  float start = fadeType == FadeType::FADE_IN ? 1.0f : 0.0f;
  for (eng::Transform* child : transform().children()) {
    eng::Transform* first = child->GetChild(0);
    if (!first) continue;
    auto* sprite = first->gameObject().GetComponent<eng::SpriteRenderer>();
    if (!sprite) continue;
    sprite->color = sprite->color.WithAlpha(start);
    _childsSRArray.emplace_back(sprite);
  }
  NotificationCenter::getI().addCallback(notifyMessage, Callback::Of(this, &FadeContainerScript::_Fade));
  registered_ = true;
}

void FadeContainerScript::OnDestroy() {
  // The callback is looked up by notifyMessage, so that text must not change after Start. The flag
  // stays false if Start never ran.
  if (registered_) NotificationCenter::getI().removeCallback(notifyMessage, Callback::Of(this, &FadeContainerScript::_Fade));
}

void FadeContainerScript::_Fade(Sender) {
  // Each sprite's parent is a direct child of the container, and it may have been switched off; it
  // must be active for the fade to be seen.
  for (auto& sprite : _childsSRArray)
    if (sprite)
      if (eng::Transform* parent = sprite->transform().parent()) parent->gameObject().SetActive(true);
  if (_childsSRArray.empty()) return;
  if (fade_) StopRoutine(fade_);
  fade_ = StartRoutine(FadeRoutine());
}

eng::Routine FadeContainerScript::FadeRoutine() {
  const float target = fadeType == FadeType::FADE_IN ? 0.0f : 1.0f;
  for (;;) {
    co_await eng::EndOfFrame();
    eng::SpriteRenderer* first = nullptr;
    for (auto& s : _childsSRArray)
      if ((first = s.Get())) break;
    if (!first) break;
    float a = first->color.a;
    // Each step covers only part of the remaining distance, so the alpha never quite arrives; a
    // gap of 0.01 or less ends the fade.
    if (std::fabs(a - target) <= 0.01f) break;
    // With fadeSpeed 1.8 and a frame of 1/60 second the share is 0.03, so a fade to clear goes 1,
    // 0.97, 0.9409 and so on. The clamp stops a long frame from overshooting.
    float next = eng::Lerp(a, target, eng::Clamp01(eng::Time::deltaTime() * fadeSpeed));
    eng::Color c = first->color.WithAlpha(next);
    for (auto& s : _childsSRArray)
      if (eng::SpriteRenderer* sprite = s.Get()) sprite->color = c;
  }
  fade_ = {};
}

void FadeContainerScript::SwitchChilds() {
  for (eng::Transform* child : transform().children()) child->gameObject().SetActive(!child->gameObject().activeSelf());
}

}  // namespace game
