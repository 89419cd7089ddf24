#pragma once
// A game controller that exists only in this process: SDL's virtual joystick, typed as a game
// controller, so its buttons and left stick reach the game through SDL's game controller layer
// exactly as a plugged-in pad's do.
#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/base/math.h"
#include "engine/input/sdl_input_source.h"

namespace testing_support {

class VirtualPad {
 public:
  VirtualPad() {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "test pad";
    index_ = SDL_JoystickAttachVirtualEx(&desc);
  }
  ~VirtualPad() {
    if (index_ >= 0) SDL_JoystickDetachVirtual(index_);
  }
  VirtualPad(const VirtualPad&) = delete;
  VirtualPad& operator=(const VirtualPad&) = delete;

  bool attached() const { return index_ >= 0; }
  // The pad's joystick once the game has opened it (after its first poll), else null.
  SDL_Joystick* joystick() const {
    return index_ >= 0 ? SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index_)) : nullptr;
  }

  void SetButton(SDL_GameControllerButton b, bool down) {
    if (SDL_Joystick* j = joystick()) SDL_JoystickSetVirtualButton(j, b, down ? 1 : 0);
  }
  // The left stick pushed so that the game reads `push` (x right, y up, each -1..1) after its
  // dead zone.
  void SetStick(eng::Vec2 push) {
    SDL_Joystick* j = joystick();
    if (!j) return;
    SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_LEFTX, Raw(push.x));
    SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_LEFTY, static_cast<Sint16>(-Raw(push.y)));  // SDL's y is down
  }

 private:
  static Sint16 Raw(float v) {
    v = std::clamp(v, -1.0f, 1.0f);
    if (v == 0) return 0;
    constexpr float dz = eng::SdlInputSource::kStickDeadZone;
    float raw = (std::abs(v) * (1 - dz) + dz) * 32767.0f;
    return static_cast<Sint16>(std::lround(v < 0 ? -raw : raw));
  }
  int index_ = -1;
};

}  // namespace testing_support
