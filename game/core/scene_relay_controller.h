#pragma once
// A pass-through scene's component: when it is created it loads, directly, the scene that the
// last level start recorded.
#include <string>

#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace game {

class SceneRelayController : public eng::Component {
 public:
  static inline eng::Handle<SceneRelayController> Instance;
  // The scene to load next; every level start records its scene here.
  static inline std::string sceneToLoadAfter;

  void Awake() override;

  static void ResetForTests() {
    Instance.Reset();
    sceneToLoadAfter.clear();
  }
};

}  // namespace game
