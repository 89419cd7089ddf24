#pragma once
#include <optional>
#include <string_view>

namespace eng {

enum class Key {
  Unknown,
  Escape, Return, Space, Backspace, Tab,
  Left, Right, Up, Down,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
  LeftShift, RightShift, LeftCtrl, RightCtrl, LeftAlt, RightAlt,
  Count
};

// "Escape", "F1", "A", "0", "Space": the names scripted input and tools use.
std::optional<Key> KeyFromName(std::string_view name);
std::string_view KeyName(Key key);

// The buttons of a game controller, laid out as SDL's game controller names them (A at the
// bottom of the right-hand diamond, B on its right).
enum class PadButton {
  A, B, X, Y, Back, Start, LeftShoulder, RightShoulder, DPadUp, DPadDown, DPadLeft, DPadRight,
  Count
};

// "A", "Start", "LeftShoulder", "DPadLeft": the names scripted input uses.
std::optional<PadButton> PadButtonFromName(std::string_view name);
std::string_view PadButtonName(PadButton button);
// The key a pad button also stands for, so every screen that answers keys answers the pad:
// A is Return, B is the back key (Escape), the D-pad and the shoulders are the arrows.
// Start and X, Y, Back stand for no key.
Key KeyOfPadButton(PadButton button);

}  // namespace eng
