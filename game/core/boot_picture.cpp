/*
 * Checks the active scene's name every frame and switches its own object off once that name is
 * neither empty nor the first scene's.
 */
#include "game/core/boot_picture.h"

#include "engine/scene/engine.h"
#include "engine/scene/reflection.h"
#include "engine/scene/scene_manager.h"
#include "game/core/constants.h"

namespace game {

TC_REGISTER_COMPONENT(BootPicture) {}

void BootPicture::Update() {
  const std::string& now = eng::Engine::Get().scenes().ActiveSceneName();
  if (now.empty() || now == Constants::SCENE_INIT) return;
  gameObject().SetActive(false);
}

}  // namespace game
