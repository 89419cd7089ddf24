/*
 * Turns SDL's event queue into engine input events. Poll drains the queue and passes each event to
 * Translate, which maps keys and buttons through KeyFromSdl and PadButtonFromSdl and drops what
 * has no engine counterpart. The constructor starts SDL's controller subsystem and the destructor
 * stops it, while Translate opens and closes the pads themselves as device events arrive. Open
 * pads are not stored here; they are looked up in SDL by instance id.
 */
#include "engine/input/sdl_input_source.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/base/log.h"

namespace eng {

namespace {

float Axis(SDL_GameController* pad, SDL_GameControllerAxis axis) {
  // SDL's axis runs from -32768 to 32767, so full negative travel comes out just under -1 and
  // needs the clamp.
  float v = static_cast<float>(SDL_GameControllerGetAxis(pad, axis)) / 32767.0f;
  v = std::clamp(v, -1.0f, 1.0f);
  if (std::abs(v) < SdlInputSource::kStickDeadZone) return 0;
  // What is left past the dead zone is spread over the whole range, so small pushes aim finely.
  float sign = v < 0 ? -1.0f : 1.0f;
  // With a dead zone of 0.15, a push of 0.575 gives (0.575 - 0.15) / 0.85 = 0.5 and a full push
  // gives 1. The result starts from 0 at the edge of the zone, so there is no jump there.
  return sign * (std::abs(v) - SdlInputSource::kStickDeadZone) / (1 - SdlInputSource::kStickDeadZone);
}

}  // namespace

SdlInputSource::SdlInputSource() {
  // A failure here is not fatal: padsInit_ stays false, and keys, mouse and window events still
  // work.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    Log::Warn("game controllers are not available: ", SDL_GetError());
    return;
  }
  padsInit_ = true;
  // Pads plugged in before start arrive as "device added" events at the first poll.
}

SdlInputSource::~SdlInputSource() {
  // SDL counts subsystem starts, so a stop may only match a start that succeeded.
  if (padsInit_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

std::optional<PadButton> SdlInputSource::PadButtonFromSdl(int button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A: return PadButton::A;
    case SDL_CONTROLLER_BUTTON_B: return PadButton::B;
    case SDL_CONTROLLER_BUTTON_X: return PadButton::X;
    case SDL_CONTROLLER_BUTTON_Y: return PadButton::Y;
    case SDL_CONTROLLER_BUTTON_BACK: return PadButton::Back;
    case SDL_CONTROLLER_BUTTON_START: return PadButton::Start;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return PadButton::LeftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return PadButton::RightShoulder;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return PadButton::DPadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return PadButton::DPadDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return PadButton::DPadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return PadButton::DPadRight;
    default: return std::nullopt;
  }
}

Key SdlInputSource::KeyFromSdl(int k) {
  // The arithmetic needs both sides to be consecutive: SDL's codes for letters, digits and F1 to
  // F12 are, and the runs in Key must stay so. For example, SDLK_c is SDLK_a + 2 and lands on
  // Key::C.
  if (k >= SDLK_a && k <= SDLK_z) return static_cast<Key>(static_cast<int>(Key::A) + (k - SDLK_a));
  if (k >= SDLK_0 && k <= SDLK_9) return static_cast<Key>(static_cast<int>(Key::Num0) + (k - SDLK_0));
  if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<Key>(static_cast<int>(Key::F1) + (k - SDLK_F1));
  switch (k) {
    case SDLK_ESCAPE:
    // The back button of an Android device acts as Escape.
    case SDLK_AC_BACK: return Key::Escape;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return Key::Return;
    case SDLK_SPACE: return Key::Space;
    case SDLK_BACKSPACE: return Key::Backspace;
    case SDLK_TAB: return Key::Tab;
    case SDLK_LEFT: return Key::Left;
    case SDLK_RIGHT: return Key::Right;
    case SDLK_UP: return Key::Up;
    case SDLK_DOWN: return Key::Down;
    case SDLK_LSHIFT: return Key::LeftShift;
    case SDLK_RSHIFT: return Key::RightShift;
    case SDLK_LCTRL: return Key::LeftCtrl;
    case SDLK_RCTRL: return Key::RightCtrl;
    case SDLK_LALT: return Key::LeftAlt;
    case SDLK_RALT: return Key::RightAlt;
    default: return Key::Unknown;
  }
}

void SdlInputSource::Translate(const SDL_Event& e, std::vector<InputEvent>& out) {
  // SDL numbers the buttons left 1, middle 2, right 3, while the engine uses left 0, right 1,
  // middle 2. Other buttons give -1 and are dropped below.
  auto mouseButton = [](Uint8 b) { return b == SDL_BUTTON_LEFT ? 0 : b == SDL_BUTTON_RIGHT ? 1 : b == SDL_BUTTON_MIDDLE ? 2 : -1; };
  switch (e.type) {
    case SDL_QUIT: out.push_back({InputEvent::Quit}); break;
    // The system sending the application to the background (or back) counts as losing focus.
    case SDL_APP_WILLENTERBACKGROUND: out.push_back({InputEvent::FocusLost}); break;
    case SDL_APP_DIDENTERFOREGROUND: out.push_back({InputEvent::FocusGained}); break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST: out.push_back({InputEvent::FocusLost}); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: out.push_back({InputEvent::FocusGained}); break;
        // SDL sends this for every change of size, whether the user or the program caused it;
        // data1 and data2 are the new width and height.
        case SDL_WINDOWEVENT_SIZE_CHANGED: {
          InputEvent r{InputEvent::Resized};
          r.width = e.window.data1;
          r.height = e.window.data2;
          out.push_back(r);
          break;
        }
        default: break;
      }
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // A held key makes SDL repeat SDL_KEYDOWN. Dropping the repeats gives one KeyDown for each
      // press.
      if (e.key.repeat) break;
      Key k = KeyFromSdl(e.key.keysym.sym);
      if (k == Key::Unknown) break;
      InputEvent ev{e.type == SDL_KEYDOWN ? InputEvent::KeyDown : InputEvent::KeyUp};
      ev.key = k;
      out.push_back(ev);
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      int b = mouseButton(e.button.button);
      if (b < 0) break;
      InputEvent ev{e.type == SDL_MOUSEBUTTONDOWN ? InputEvent::MouseDown : InputEvent::MouseUp};
      ev.button = b;
      ev.position = {static_cast<float>(e.button.x), static_cast<float>(e.button.y)};
      out.push_back(ev);
      break;
    }
    case SDL_CONTROLLERDEVICEADDED:
      // Here `which` is a device index, which is what opening needs. In the removal event below it
      // is an instance id, hence the different lookup. A pad sends its button and axis events only
      // once it is open.
      if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which))
        Log::Info("game controller connected: ", SDL_GameControllerName(pad) ? SDL_GameControllerName(pad) : "unnamed");
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      // The lookup gives null for a pad that was never opened, and then there is nothing to close.
      if (SDL_GameController* pad = SDL_GameControllerFromInstanceID(e.cdevice.which)) {
        SDL_GameControllerClose(pad);
        // A pad pulled out mid-aim leaves no stick pushed.
        InputEvent rest{InputEvent::PadStick};
        out.push_back(rest);
      }
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      auto b = PadButtonFromSdl(e.cbutton.button);
      if (!b) break;
      InputEvent ev{e.type == SDL_CONTROLLERBUTTONDOWN ? InputEvent::PadButtonDown : InputEvent::PadButtonUp};
      ev.padButton = *b;
      out.push_back(ev);
      break;
    }
    case SDL_CONTROLLERAXISMOTION: {
      // The right stick and the triggers are not used.
      if (e.caxis.axis != SDL_CONTROLLER_AXIS_LEFTX && e.caxis.axis != SDL_CONTROLLER_AXIS_LEFTY) break;
      // The event reports one axis, but PadStick carries both, so the two are read afresh from the
      // pad. Otherwise moving x would lose the current y.
      SDL_GameController* pad = SDL_GameControllerFromInstanceID(e.caxis.which);
      if (!pad) break;
      InputEvent ev{InputEvent::PadStick};
      // SDL's y grows downwards; the game's stick points up for up.
      ev.stick = {Axis(pad, SDL_CONTROLLER_AXIS_LEFTX), -Axis(pad, SDL_CONTROLLER_AXIS_LEFTY)};
      out.push_back(ev);
      break;
    }
    case SDL_MOUSEMOTION: {
      InputEvent ev{InputEvent::MouseMove};
      ev.position = {static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)};
      out.push_back(ev);
      break;
    }
    default: break;
  }
}

void SdlInputSource::Poll(double, std::vector<InputEvent>& out) {
  // With neither video nor controllers started there are no events to fetch, and `out` is left as
  // it is. The play time is ignored, since real input counts as soon as it arrives.
  if (!SDL_WasInit(SDL_INIT_VIDEO) && !padsInit_) return;
  SDL_Event e;
  while (SDL_PollEvent(&e)) Translate(e, out);
}

}  // namespace eng
