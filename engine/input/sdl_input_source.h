#pragma once
// The window's events as engine input: keys, the mouse (window pixels), focus, resize and quit.
// Touch screens come through SDL's mouse emulation, so a finger clicks like the left button.
// Game controllers come through SDL's game controller layer (any pad SDL knows a mapping for),
// opened as they are plugged in.
#include <optional>

#include "engine/input/input_source.h"

union SDL_Event;

namespace eng {

class SdlInputSource final : public InputSource {
 public:
  // Stick travel below this share of the full range is rest (worn sticks never centre exactly);
  // what lies past it is spread over the whole range, so small pushes aim finely.
  static constexpr float kStickDeadZone = 0.15f;

  SdlInputSource();
  ~SdlInputSource() override;
  void Poll(double playTime, std::vector<InputEvent>& out) override;
  // One SDL event as engine events (none for events the game does not use).
  static void Translate(const SDL_Event& e, std::vector<InputEvent>& out);
  static Key KeyFromSdl(int keycode);
  // SDL's game controller button, or nothing for buttons the game does not use.
  static std::optional<PadButton> PadButtonFromSdl(int button);

 private:
  bool padsInit_ = false;
};

}  // namespace eng
