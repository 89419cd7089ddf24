#pragma once
// Input from a script: a JSON list of events at times (seconds of play since start: real time,
// but a stalled frame counts only as long as the world lets it last, so a script lands at the
// same moments of the game in a window as headless, however long a load took):
//   {"t": 1.0, "type": "key",   "key": "Escape", "action": "press" | "down" | "up"}
//   {"t": 1.0, "type": "mouse", "action": "down" | "up" | "move", "x": 640, "y": 360, "button": 0}
//   {"t": 1.0, "type": "touch", "phase": "began" | "moved" | "ended", "x": 640, "y": 360, "finger": 0}
//   {"t": 1.0, "type": "tap",   "world": [2.5, -1.0]}
//   {"t": 1.0, "type": "drag",  "from": [-5, -2], "to": [-7, -3], "duration": 0.5}   (world points)
//   {"t": 1.0, "type": "click", "target": "PlayButton"}   (an interface element by object name)
//   {"t": 1.0, "type": "focus", "gained": false}
//   {"t": 1.0, "type": "pad",   "button": "A", "action": "press" | "down" | "up"}   (a game controller)
//   {"t": 1.0, "type": "pad",   "stick": [0.5, -1]}   (the left stick, x right, y up, -1..1; [0, 0] lets go)
// Screen points are window pixels, top left origin. World points go through the main camera when
// the event is due; a click finds its element then and presses at its centre. An event that
// cannot be resolved is logged and skipped.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/input/input_source.h"

namespace eng {

class ScriptedInput final : public InputSource {
 public:
  // The centre, in window pixels, of the visible interface element with that object name.
  using ElementLocator = std::function<std::optional<Vec2>(const std::string& name)>;

  // Throws std::runtime_error naming the event and the problem for a malformed script.
  static std::unique_ptr<ScriptedInput> FromJson(const nlohmann::json& doc, const std::string& file);
  static std::unique_ptr<ScriptedInput> FromFile(const std::string& path);

  void Poll(double playTime, std::vector<InputEvent>& out) override;
  bool finished() const override { return next_ >= steps_.size() && followUps_.empty(); }
  static void SetElementLocator(ElementLocator locator);

 private:
  struct Step {
    double t;
    nlohmann::json event;
    int index;
  };
  void Expand(const Step& s, std::vector<InputEvent>& out);
  std::vector<Step> steps_;
  size_t next_ = 0;
  // Generated follow-ups (the rest of a drag, the release of a tap) with their times.
  std::vector<std::pair<double, InputEvent>> followUps_;
};

}  // namespace eng
