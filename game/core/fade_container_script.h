#pragma once
// A container of a level scene whose children each hold a sprite as their first child; on its
// notification it fades all those sprites together (to clear for FADE_IN, to opaque for FADE_OUT).
#include <string>
#include <vector>

#include "engine/render/sprite_renderer.h"
#include "engine/scene/component.h"
#include "engine/scene/field_codec.h"

namespace game {

enum class FadeType { FADE_IN = 0, FADE_OUT = 1 };
TC_ENUM_NAMES(FadeType, {"FADE_IN", FadeType::FADE_IN}, {"FADE_OUT", FadeType::FADE_OUT})

class FadeContainerScript : public eng::Component {
 public:
  using Sender = eng::SceneObject*;

  FadeType fadeType = FadeType::FADE_IN;
  float fadeSpeed = 1.8f;
  std::string notifyMessage = "FADE_MESSAGE_NOTIFY";
  std::vector<eng::Handle<eng::SpriteRenderer>> _childsSRArray;

  void Start() override;
  void OnDestroy() override;
  void _Fade(Sender sender);
  // Toggles every child's active flag.
  void SwitchChilds();
  bool fading() const { return static_cast<bool>(fade_); }

 private:
  eng::Routine FadeRoutine();
  eng::RoutineHandle fade_;
  bool registered_ = false;
};

}  // namespace game
