/*
 * Toggles music or sound and reports the result. The handler has to run before OnOff reads the
 * stored setting, or the event would carry the old state. Without an application root nothing is
 * toggled and the event reports the setting as it stands.
 */
#include "game/ui/switch_analytics.h"

#include "engine/scene/engine.h"
#include "game/core/constants.h"
#include "game/core/init_game.h"
#include "game/ui/panel_base.h"
#include "platform/analytics.h"

namespace game {

namespace {
const char* OnOff(std::string_view key) { return eng::Engine::Get().prefs().GetInt(key) == 1 ? "on" : "off"; }
}  // namespace

bool SwitchMusic() {
  if (InitGame::IsIpodMusicPlaying()) return false;
  PlayButtonClick();
  if (InitGame* root = InitGame::Instance.Get()) root->MusicSwitchHandler();
  platform::Analytics::Get().CustomEvent("Music Turn", {{"state", OnOff(Constants::MUSIC_SETTING_KEY)}});
  return true;
}

void SwitchSound() {
  PlayButtonClick();
  if (InitGame* root = InitGame::Instance.Get()) root->SoundSwitchHandler();
  platform::Analytics::Get().CustomEvent("Sound Turn", {{"state", OnOff(Constants::SOUND_SETTING_KEY)}});
}

}  // namespace game
