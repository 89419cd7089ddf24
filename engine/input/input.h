#pragma once
// The input of this frame: keys and mouse buttons held, pressed and released, the mouse position,
// and touches with their phases. Each press or release is an edge seen for exactly one frame; a
// press and a release of the same key in one frame are spread over two frames so neither is lost.
#include <bitset>
#include <vector>

#include "engine/base/math.h"
#include "engine/input/input_event.h"
#include "engine/input/keys.h"

namespace eng {

struct Touch {
  int fingerId = 0;
  Vec2 position{};        // window pixels, origin top left
  Vec2 deltaPosition{};
  TouchPhase phase = TouchPhase::Began;
};

class InputState {
 public:
  // Starts a frame: last frame's edges are cleared, then `events` (and any held over) applied.
  // Window events (focus, quit, resize) are handed back in `windowEvents`.
  void BeginFrame(const std::vector<InputEvent>& events, std::vector<InputEvent>& windowEvents);
  void Clear();

  bool GetKey(Key k) const { return held_[Index(k)]; }
  bool GetKeyDown(Key k) const { return down_[Index(k)]; }
  bool GetKeyUp(Key k) const { return up_[Index(k)]; }
  bool anyKeyDown() const { return down_.any() || mouseDown_.any(); }
  bool GetMouseButton(int b) const { return b >= 0 && b < 3 && mouseHeld_[b]; }
  bool GetMouseButtonDown(int b) const { return b >= 0 && b < 3 && mouseDown_[b]; }
  bool GetMouseButtonUp(int b) const { return b >= 0 && b < 3 && mouseUp_[b]; }
  Vec2 mousePosition() const { return mouse_; }
  int touchCount() const { return static_cast<int>(touches_.size()); }
  Touch GetTouch(int i) const { return i >= 0 && i < touchCount() ? touches_[i] : Touch{}; }
  const std::vector<Touch>& touches() const { return touches_; }

  // A game controller: buttons with edges like keys (each button also stands for the key
  // KeyOfPadButton names), and the left stick.
  bool GetPadButton(PadButton b) const { return padHeld_[PadIndex(b)]; }
  bool GetPadButtonDown(PadButton b) const { return padDown_[PadIndex(b)]; }
  bool GetPadButtonUp(PadButton b) const { return padUp_[PadIndex(b)]; }
  Vec2 padStick() const { return stick_; }
  // True from the first pad input until the mouse or a finger is used again: what the player
  // is playing with now.
  bool padInUse() const { return padInUse_; }

  // On phones and tablets (the mobile profile) the left mouse button acts as finger 0.
  void SetMouseSimulatesTouch(bool on) { mouseTouch_ = on; }
  bool mouseSimulatesTouch() const { return mouseTouch_; }

 private:
  static size_t Index(Key k) { return static_cast<size_t>(k); }
  static size_t PadIndex(PadButton b) { return static_cast<size_t>(b); }
  bool ApplyKey(InputEvent::Type type, Key k);
  // False when the event would make a second edge for its key, button or finger this frame.
  bool Apply(const InputEvent& e, std::vector<InputEvent>& windowEvents);
  Touch* FindTouch(int finger);
  void TouchEdge(InputEvent::Type type, int finger, Vec2 pos);

  std::bitset<static_cast<size_t>(Key::Count)> held_, down_, up_;
  std::bitset<3> mouseHeld_, mouseDown_, mouseUp_;
  std::bitset<static_cast<size_t>(PadButton::Count)> padHeld_, padDown_, padUp_;
  Vec2 stick_{};
  bool padInUse_ = false;
  Vec2 mouse_{};
  std::vector<Touch> touches_;
  std::vector<int> fingerEdges_;  // fingers that began or ended this frame
  std::vector<InputEvent> heldOver_;
  bool mouseTouch_ = false;
};

// Read access to the running engine's input.
struct Input {
  static bool GetKey(Key k);
  static bool GetKeyDown(Key k);
  static bool GetKeyUp(Key k);
  static bool GetMouseButton(int b);
  static bool GetMouseButtonDown(int b);
  static bool GetMouseButtonUp(int b);
  static Vec2 mousePosition();
  static int touchCount();
  static Touch GetTouch(int i);
  static bool GetPadButton(PadButton b);
  static bool GetPadButtonDown(PadButton b);
  static bool GetPadButtonUp(PadButton b);
  static Vec2 padStick();
  static bool padInUse();
};

}  // namespace eng
