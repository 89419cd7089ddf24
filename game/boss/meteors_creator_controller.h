#pragma once
// The meteor shower of a level's sky: at a fixed period it sends a small or a big meteor from a
// random point of the top edge (between two markers) down to the height of a third marker,
// slanted to the left, at one of four speeds with a matching flicker. The level stops it when
// the boss dies; meteors already flying finish their way. Its ambient sound pauses with the
// level's decor sounds.
#include <array>

#include "engine/scene/field_codec.h"
#include "engine/scene/handle.h"
#include "game/core/notification_center.h"
#include "game/level/boss_level_links.h"

namespace eng {
class SoundSource;
}

namespace game {

struct MeteoritTypes {
  float framesDelay = 0.03f;  // seconds per animation frame
  float speed = 5;            // flight speed, units a second
};

class MeteorsCreatorController : public MeteorsCreatorControllerBase {
 public:
  static constexpr const char* kCreateCall = "_CreateMeteorit";
  static constexpr float kLowDeviceSlowdown = 2.2f;
  static constexpr int kLowMemoryMB = 512;
  static constexpr float kScaleJitter = 0.003f;
  static constexpr std::array<MeteoritTypes, 4> kMeteoritTypes{
      {{0.049f, 7.0f}, {0.039f, 5.0f}, {0.035f, 6.0f}, {0.032f, 5.5f}}};

  // ---- Set in the scene ---------------------------------------------------------------------
  float frequencyMin = 2;
  float frequencyMax = 4;
  float degree = 45;  // taken as radians by the slant, as the meteor paths are tuned
  eng::Handle<eng::SceneObject> posTopLeft, posTopRight, posBottomY;
  eng::TemplateRef smallMeteorTemplate, bigMeteorTemplate;
  // canCreate (true) lives in the base.
  eng::Handle<eng::SoundSource> meteoritControllerAS;

  // The far end of a path that starts at `start`, with the markers' heights and the slant.
  eng::Vec3 PathEnd(eng::Vec3 start) const;
  void _CreateMeteorit();
  void PauseDecorSound(Callback::Sender sender);

  void Start() override;
  void OnDestroy() override;

 private:
  std::array<MeteoritTypes, 4> _meteoritTypes = kMeteoritTypes;
};

}  // namespace game
