#include "game/boss/meteors_creator_controller.h"

#include <cmath>

#include "engine/audio/sound_source.h"
#include "engine/base/log.h"
#include "engine/base/rng.h"
#include "engine/render/device_facts.h"
#include "engine/scene/reflection.h"
#include "engine/scene/scene_loader.h"
#include "game/boss/meteor_controller.h"
#include "game/core/constants.h"
#include "game/core/game_manager.h"

namespace game {

TC_REGISTER_COMPONENT(MeteorsCreatorController) {
  t.Field("frequencyMin", &MeteorsCreatorController::frequencyMin)
      .Field("frequencyMax", &MeteorsCreatorController::frequencyMax)
      .Field("degree", &MeteorsCreatorController::degree)
      .Field("posTopLeft", &MeteorsCreatorController::posTopLeft)
      .Field("posTopRight", &MeteorsCreatorController::posTopRight)
      .Field("posBottomY", &MeteorsCreatorController::posBottomY)
      .Field("smallMeteorTemplate", &MeteorsCreatorController::smallMeteorTemplate)
      .Field("bigMeteorTemplate", &MeteorsCreatorController::bigMeteorTemplate)
      .Field("canCreate", &MeteorsCreatorController::canCreate)
      .Field("meteoritControllerAS", &MeteorsCreatorController::meteoritControllerAS)
      .Method("_CreateMeteorit", &MeteorsCreatorController::_CreateMeteorit);
}

void MeteorsCreatorController::Start() {
  Instance = eng::Handle<MeteorsCreatorControllerBase>(this);
  // Memory the machine does not report (0) is not taken for little memory.
  const int memory = eng::DeviceFacts::Get().systemMemoryMB;
  if ((memory > 0 && memory <= kLowMemoryMB) || GameManager::Instance().isLowDevice) {
    frequencyMin *= kLowDeviceSlowdown;
    frequencyMax *= kLowDeviceSlowdown;
  }
  if (!posTopLeft || !posTopRight || !posBottomY)
    eng::Log::Error("meteor shower \"", name(), "\" lacks one of its markers (posTopLeft, posTopRight, posBottomY); no meteors come");
  else
    InvokeRepeating(kCreateCall, frequencyMin, frequencyMax, [this] { _CreateMeteorit(); });
  if (eng::SoundSource* sound = meteoritControllerAS.Get()) sound->Play();
  NotificationCenter::getI().addCallback(Constants::PAUSE_DECOR_SOUND_NOTIFY,
                                         Callback::Of(this, &MeteorsCreatorController::PauseDecorSound));
}

void MeteorsCreatorController::OnDestroy() {
  NotificationCenter::getI().removeCallback(Constants::PAUSE_DECOR_SOUND_NOTIFY,
                                            Callback::Of(this, &MeteorsCreatorController::PauseDecorSound));
  if (Instance.Get() == this) Instance.Reset();
}

void MeteorsCreatorController::PauseDecorSound(Callback::Sender) {
  if (eng::SoundSource* sound = meteoritControllerAS.Get()) sound->Pause();
}

eng::Vec3 MeteorsCreatorController::PathEnd(eng::Vec3 start) const {
  const float top = posTopLeft ? posTopLeft->transform().position().y : start.y;
  const float bottom = posBottomY ? posBottomY->transform().position().y : start.y;
  return {start.x - (top - bottom) * std::tan(degree), bottom, 0};
}

void MeteorsCreatorController::_CreateMeteorit() {
  if (!canCreate || !posTopLeft || !posTopRight || !posBottomY) return;
  auto& rng = eng::Rng::Global();
  const eng::TemplateRef& tmpl = rng.Value() > 0.5f ? smallMeteorTemplate : bigMeteorTemplate;
  if (tmpl.empty()) return;
  eng::SceneObject* object = eng::Instantiate(tmpl);
  if (!object) return;
  auto* meteor = object->GetComponent<MeteorController>();
  if (!meteor) {
    eng::Log::Error("meteor template \"", tmpl.path, "\" has no MeteorController");
    eng::Destroy(object);
    return;
  }
  eng::Vec3 s = object->transform().localScale();
  s.x += rng.Range(-kScaleJitter, kScaleJitter);
  s.y += rng.Range(-kScaleJitter, kScaleJitter);
  s.z += rng.Range(-kScaleJitter, kScaleJitter);
  object->transform().SetLocalScale(s);
  const MeteoritTypes& type = _meteoritTypes[rng.RangeInt(0, static_cast<int>(_meteoritTypes.size()), eng::Upper::Exclusive)];
  const float left = posTopLeft->transform().position().x, right = posTopRight->transform().position().x;
  eng::Vec3 start{rng.Range(std::min(left, right), std::max(left, right)), posTopLeft->transform().position().y, 0};
  meteor->InitMeteorit(type.speed, type.framesDelay, start, PathEnd(start));
}

}  // namespace game
