// The look of the music and sound switches: full colour and no "off" mark when on, half colour
// and the mark when off.
#include "engine/scene/engine.h"
#include "engine/ui/image.h"
#include "game/core/constants.h"
#include "game/core/game_manager.h"

namespace game {

namespace {
void DrawSwitch(eng::SceneObject* button, bool on) {
  if (!button) return;
  if (auto* image = button->GetComponent<eng::Image>()) image->color = on ? Constants::ENABLED_COLOR : Constants::HALF_ENABLED_COLOR;
  if (eng::Transform* off = button->transform().Find("off")) off->gameObject().SetActive(!on);
}
}  // namespace

void GameManager::ValidateMusicSoundButtons(eng::SceneObject* musicButton, eng::SceneObject* soundButton) {
  auto& prefs = eng::Engine::Get().prefs();
  DrawSwitch(musicButton, prefs.GetInt(Constants::MUSIC_SETTING_KEY) == 1);
  DrawSwitch(soundButton, prefs.GetInt(Constants::SOUND_SETTING_KEY) == 1);
}

}  // namespace game
