/*
 * Awake passes control straight on to the scene named in sceneToLoadAfter; with an empty name it
 * only logs a warning and loads nothing.
 */
#include "game/core/scene_relay_controller.h"

#include "engine/base/log.h"
#include "engine/scene/engine.h"
#include "engine/scene/reflection.h"

namespace game {

TC_REGISTER_COMPONENT(SceneRelayController) {}

void SceneRelayController::Awake() {
  Instance = this;
  Instance.Reset();
  if (sceneToLoadAfter.empty()) {
    eng::Log::Warn("the pass-through scene has no scene to go on to");
    return;
  }
  eng::Engine::Get().scenes().LoadScene(sceneToLoadAfter);
}

}  // namespace game
