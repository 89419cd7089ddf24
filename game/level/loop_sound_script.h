#pragma once
// The running sound of a machine: started and stopped by its motor, silenced for good when the
// level is won.
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace eng {
class SoundSource;
}

namespace game {

class LoopSoundScript : public eng::Component {
 public:
  eng::Handle<eng::SoundSource> audioSourceLoop;

  void StartLoop();
  void StopLoop();
  void StopByNotify(eng::SceneObject* sender);

  void Awake() override;
  void OnDestroy() override;

 private:
  bool _listening = false;
};

}  // namespace game
