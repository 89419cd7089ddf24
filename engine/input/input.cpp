/*
 * Turns raw events into the held, pressed and released state of one frame. BeginFrame clears the
 * previous edges, puts held-over events ahead of the new ones and passes them in order to Apply,
 * which updates keys, pad, mouse and touches or hands window events back. When Apply returns
 * false, that event and those behind it wait for the next frame. The static Input functions read
 * the state held by the running engine.
 */
#include "engine/input/input.h"

#include <algorithm>

#include "engine/scene/engine.h"

namespace eng {

// This also drops held-over events and turns the mouse-as-touch setting off, so
// SetMouseSimulatesTouch must be called again if it is wanted.
void InputState::Clear() { *this = InputState{}; }

Touch* InputState::FindTouch(int finger) {
  // An ended touch stays listed until the next BeginFrame; skipping it keeps a late move from
  // changing its phase or position.
  for (auto& t : touches_)
    if (t.fingerId == finger && t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) return &t;
  return nullptr;
}

void InputState::TouchEdge(InputEvent::Type type, int finger, Vec2 pos) {
  Touch* t = FindTouch(finger);
  switch (type) {
    case InputEvent::TouchBegan:
      // A second begin for a finger that is already down adds no duplicate entry.
      if (!t) touches_.push_back({finger, pos, {}, TouchPhase::Began});
      break;
    case InputEvent::TouchMoved:
      if (t) {
        // Moves within a frame add up: x going from 10 to 14 to 15 gives a delta of 5.
        t->deltaPosition += pos - t->position;
        t->position = pos;
        // Began is kept when the finger also moves in its first frame, so the start of the touch
        // is still seen.
        if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
      }
      break;
    case InputEvent::TouchEnded:
      if (t) {
        t->deltaPosition += pos - t->position;
        t->position = pos;
        t->phase = TouchPhase::Ended;
      }
      break;
    default: break;
  }
}

bool InputState::ApplyKey(InputEvent::Type type, Key k) {
  if (type == InputEvent::KeyDown) {
    // After a release this frame held_ is false, so the new press waits; after a press it is true,
    // and the repeat counts as handled.
    if (up_[Index(k)] || down_[Index(k)]) return held_[Index(k)];  // a repeat of a held key is dropped
    if (!held_[Index(k)]) down_[Index(k)] = true;
    held_[Index(k)] = true;
    return true;
  }
  // A release in the same frame as its press waits, so the key reads as held for at least one
  // frame.
  if (down_[Index(k)]) return false;
  if (held_[Index(k)]) up_[Index(k)] = true;
  held_[Index(k)] = false;
  return true;
}

bool InputState::Apply(const InputEvent& e, std::vector<InputEvent>& windowEvents) {
  auto fingerEdged = [&](int f) { return std::find(fingerEdges_.begin(), fingerEdges_.end(), f) != fingerEdges_.end(); };
  switch (e.type) {
    case InputEvent::KeyDown:
    case InputEvent::KeyUp:
      return ApplyKey(e.type, e.key);
    case InputEvent::PadButtonDown:
    case InputEvent::PadButtonUp: {
      // True means the event is finished with, even when ignored. Returning false would hold it
      // over and block the events behind it frame after frame.
      if (e.padButton >= PadButton::Count) return true;
      size_t i = PadIndex(e.padButton);
      bool down = e.type == InputEvent::PadButtonDown;
      // This is ApplyKey's rule for the pad: a press after this frame's release waits, a repeated
      // press is dropped, and a release after this frame's press waits.
      if (down ? padUp_[i] || padDown_[i] : padDown_[i]) return down && padHeld_[i];
      if (down && !padHeld_[i]) padDown_[i] = true;
      if (!down && padHeld_[i]) padUp_[i] = true;
      padHeld_[i] = down;
      padInUse_ = true;
      // The key the button stands for; a key already edged this frame by the keyboard keeps its own edge.
      if (Key k = KeyOfPadButton(e.padButton); k != Key::Unknown) ApplyKey(down ? InputEvent::KeyDown : InputEvent::KeyUp, k);
      return true;
    }
    case InputEvent::PadStick:
      stick_ = {std::clamp(e.stick.x, -1.0f, 1.0f), std::clamp(e.stick.y, -1.0f, 1.0f)};
      padInUse_ = true;
      return true;
    case InputEvent::MouseDown:
      if (e.button < 0 || e.button > 2) return true;
      // With mouse-as-touch on, the left button shares finger 0 with real touches, so an edge from
      // either one makes the other wait.
      if (mouseUp_[e.button] || (mouseTouch_ && e.button == 0 && fingerEdged(0))) return false;
      mouse_ = e.position;
      padInUse_ = false;
      if (!mouseHeld_[e.button]) mouseDown_[e.button] = true;
      mouseHeld_[e.button] = true;
      if (mouseTouch_ && e.button == 0) {
        TouchEdge(InputEvent::TouchBegan, 0, e.position);
        fingerEdges_.push_back(0);
      }
      return true;
    case InputEvent::MouseUp:
      if (e.button < 0 || e.button > 2) return true;
      if (mouseDown_[e.button] || (mouseTouch_ && e.button == 0 && fingerEdged(0))) return false;
      mouse_ = e.position;
      if (mouseHeld_[e.button]) mouseUp_[e.button] = true;
      mouseHeld_[e.button] = false;
      if (mouseTouch_ && e.button == 0) {
        TouchEdge(InputEvent::TouchEnded, 0, e.position);
        fingerEdges_.push_back(0);
      }
      return true;
    case InputEvent::MouseMove:
      mouse_ = e.position;
      // A move with the button up is hovering, which has no touch to update.
      if (mouseTouch_ && mouseHeld_[0]) TouchEdge(InputEvent::TouchMoved, 0, e.position);
      return true;
    case InputEvent::TouchBegan:
    case InputEvent::TouchEnded:
      // A quick tap is split by this check: the touch begins in one frame and ends in the next.
      if (fingerEdged(e.finger)) return false;
      padInUse_ = false;
      TouchEdge(e.type, e.finger, e.position);
      fingerEdges_.push_back(e.finger);
      return true;
    case InputEvent::TouchMoved:
      TouchEdge(e.type, e.finger, e.position);
      return true;
    default:
      windowEvents.push_back(e);
      return true;
  }
}

void InputState::BeginFrame(const std::vector<InputEvent>& events, std::vector<InputEvent>& windowEvents) {
  down_.reset();
  up_.reset();
  mouseDown_.reset();
  mouseUp_.reset();
  padDown_.reset();
  padUp_.reset();
  fingerEdges_.clear();
  // Ended touches were readable for the whole previous frame and are removed only now.
  touches_.erase(std::remove_if(touches_.begin(), touches_.end(),
                                [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; }),
                 touches_.end());
  for (auto& t : touches_) {
    // A touch that gets no event this frame stays Stationary; this must come before the events are
    // applied.
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = {};
  }
  std::vector<InputEvent> queue = std::move(heldOver_);
  // A moved-from vector has no guaranteed content, and the loop below relies on this one starting
  // empty.
  heldOver_.clear();
  queue.insert(queue.end(), events.begin(), events.end());
  // Once one event is held over, every later one is too, so the order of events never changes.
  for (const auto& e : queue) {
    // Down, up, down of one key in a single batch takes three frames: the first down applies now,
    // the up next frame, the second down in the frame after.
    if (!heldOver_.empty() || !Apply(e, windowEvents)) heldOver_.push_back(e);
  }
}

bool Input::GetKey(Key k) { return Engine::Get().input().GetKey(k); }
bool Input::GetKeyDown(Key k) { return Engine::Get().input().GetKeyDown(k); }
bool Input::GetKeyUp(Key k) { return Engine::Get().input().GetKeyUp(k); }
bool Input::GetMouseButton(int b) { return Engine::Get().input().GetMouseButton(b); }
bool Input::GetMouseButtonDown(int b) { return Engine::Get().input().GetMouseButtonDown(b); }
bool Input::GetMouseButtonUp(int b) { return Engine::Get().input().GetMouseButtonUp(b); }
Vec2 Input::mousePosition() { return Engine::Get().input().mousePosition(); }
int Input::touchCount() { return Engine::Get().input().touchCount(); }
Touch Input::GetTouch(int i) { return Engine::Get().input().GetTouch(i); }
bool Input::GetPadButton(PadButton b) { return Engine::Get().input().GetPadButton(b); }
bool Input::GetPadButtonDown(PadButton b) { return Engine::Get().input().GetPadButtonDown(b); }
bool Input::GetPadButtonUp(PadButton b) { return Engine::Get().input().GetPadButtonUp(b); }
Vec2 Input::padStick() { return Engine::Get().input().padStick(); }
bool Input::padInUse() { return Engine::Get().input().padInUse(); }

}  // namespace eng
