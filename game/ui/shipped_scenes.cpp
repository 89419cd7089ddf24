/*
 * Tells whether a scene can be loaded by looking for its file among the resources; no engine or an
 * empty name counts as not shipped.
 */
#include "game/ui/shipped_scenes.h"

#include <string>

#include "engine/scene/engine.h"
#include "game/core/utils.h"

namespace game {

bool SceneShipped(std::string_view sceneName) {
  eng::Engine* engine = eng::Engine::TryGet();
  if (!engine || sceneName.empty()) return false;
  return engine->resources().Exists("scenes/" + std::string(sceneName) + ".json");
}

bool LevelShipped(int room, int level) { return SceneShipped(Utils::LevelSceneName(room, level)); }

}  // namespace game
