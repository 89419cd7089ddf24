/*
 * Translates keys and pad buttons to and from their text names, and maps pad buttons to the keys
 * they stand for. Both name tables are indexed by enum value, so their order must follow the
 * enums. Table names of keys match in upper or lower case, while pad names must match exactly.
 */
#include "engine/input/keys.h"

#include <array>
#include <string>

namespace eng {

namespace {
const std::array<std::string_view, static_cast<size_t>(Key::Count)>& Names() {
  // A list shorter than Key::Count still compiles and leaves empty names at the end, so a new key
  // needs its name added here at the same position.
  static const std::array<std::string_view, static_cast<size_t>(Key::Count)> names = {
      "Unknown", "Escape", "Return", "Space", "Backspace", "Tab", "Left", "Right", "Up", "Down",
      "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
      "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T",
      "U", "V", "W", "X", "Y", "Z",
      "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
      "LeftShift", "RightShift", "LeftCtrl", "RightCtrl", "LeftAlt", "RightAlt"};
  return names;
}
}  // namespace

std::optional<Key> KeyFromName(std::string_view name) {
  const auto& names = Names();
  // Starting at 1 makes the text "Unknown" give no key instead of Key::Unknown.
  for (size_t i = 1; i < names.size(); ++i) {
    std::string_view n = names[i];
    if (n.size() != name.size()) continue;
    bool same = true;
    for (size_t k = 0; k < n.size() && same; ++k) same = std::tolower(n[k]) == std::tolower(name[k]);
    if (same) return static_cast<Key>(i);
  }
  if (name == "Enter") return Key::Return;
  if (name == "Back") return Key::Escape;
  return std::nullopt;
}

std::string_view KeyName(Key key) {
  size_t i = static_cast<size_t>(key);
  // A value past the table, such as Key::Count, reads as "Unknown".
  return i < Names().size() ? Names()[i] : "Unknown";
}

namespace {
constexpr std::array<std::string_view, static_cast<size_t>(PadButton::Count)> kPadNames = {
    "A", "B", "X", "Y", "Back", "Start", "LeftShoulder", "RightShoulder", "DPadUp", "DPadDown", "DPadLeft", "DPadRight"};
}  // namespace

std::optional<PadButton> PadButtonFromName(std::string_view name) {
  for (size_t i = 0; i < kPadNames.size(); ++i)
    if (kPadNames[i] == name) return static_cast<PadButton>(i);
  return std::nullopt;
}

std::string_view PadButtonName(PadButton button) {
  size_t i = static_cast<size_t>(button);
  return i < kPadNames.size() ? kPadNames[i] : "Unknown";
}

Key KeyOfPadButton(PadButton button) {
  switch (button) {
    case PadButton::A: return Key::Return;
    case PadButton::B: return Key::Escape;
    case PadButton::DPadUp: return Key::Up;
    case PadButton::DPadDown: return Key::Down;
    case PadButton::DPadLeft:
    case PadButton::LeftShoulder: return Key::Left;
    case PadButton::DPadRight:
    case PadButton::RightShoulder: return Key::Right;
    // Buttons without a key end here; InputState::Apply sees Unknown and records only the pad's
    // own edge.
    default: return Key::Unknown;
  }
}

}  // namespace eng
