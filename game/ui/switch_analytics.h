#pragma once
// The music and sound switches, shared by the pause menu and the options panel: a click, the
// setting toggled through the application root, and the "Music Turn" / "Sound Turn" event with
// the new state. The caller redraws its switches afterwards.
namespace game {

// False, doing nothing, while the device's own music player is playing.
bool SwitchMusic();
void SwitchSound();

}  // namespace game
