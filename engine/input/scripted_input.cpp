/*
 * Plays a JSON script of timed events as engine input. FromFile reads and parses the text, and
 * FromJson checks each entry and sorts the list by time. Each Poll then delivers the follow-ups
 * that are due and hands the due steps to Expand, which writes events for this frame to `out` and
 * queues later ones, such as releases and drag moves, in followUps_. World points and element
 * names are resolved only when their step is expanded, so the camera and the shared locator need
 * not exist while a script loads.
 */
#include "engine/input/scripted_input.h"

#include <algorithm>
#include <stdexcept>

#include "engine/base/bounded_file.h"
#include "engine/base/log.h"
#include "engine/render/camera.h"

namespace eng {

namespace {
// One locator serves every ScriptedInput. As a function-local static it is built on first use,
// whatever order other statics start in. Until SetElementLocator fills it, clicks are logged and
// skipped.
ScriptedInput::ElementLocator& Locator() {
  static ScriptedInput::ElementLocator locator;
  return locator;
}

// Gives nothing for a value that is not two numbers, and nothing without a main camera; Expand
// turns either into a skipped event.
std::optional<Vec2> WorldToScreen(const nlohmann::json& p) {
  if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number()) return std::nullopt;
  Camera* cam = Camera::main();
  if (!cam) return std::nullopt;
  return cam->WorldToScreen({p[0].get<float>(), p[1].get<float>()});
}

// FromJson refuses other types. A new type needs a branch in Expand too, because Expand does
// nothing for a type it has no branch for.
const char* const kTypes[] = {"key", "mouse", "touch", "tap", "drag", "click", "focus", "pad"};

bool IsStick(const nlohmann::json& s) {
  return s.is_array() && s.size() == 2 && s[0].is_number() && s[1].is_number();
}
}  // namespace

void ScriptedInput::SetElementLocator(ElementLocator locator) { Locator() = std::move(locator); }

std::unique_ptr<ScriptedInput> ScriptedInput::FromJson(const nlohmann::json& doc, const std::string& file) {
  auto fail = [&](int i, const std::string& what) {
    throw std::runtime_error(file + ": event " + std::to_string(i) + ": " + what);
  };
  // Both a bare list and an object holding the list under "events" are accepted.
  const nlohmann::json& list = doc.is_object() && doc.contains("events") ? doc["events"] : doc;
  if (!list.is_array()) throw std::runtime_error(file + ": expected a list of events");
  auto out = std::make_unique<ScriptedInput>();
  int i = 0;
  for (const auto& e : list) {
    if (!e.is_object()) fail(i, "expected an object");
    // The document is const, and operator[] on a const json must not be given an absent key, so a
    // contains test comes before each lookup.
    if (!e.contains("t") || !e["t"].is_number() || e["t"].get<double>() < 0) fail(i, "\"t\" must be a time in seconds");
    if (!e.contains("type") || !e["type"].is_string()) fail(i, "\"type\" is missing");
    std::string type = e["type"];
    if (std::find(std::begin(kTypes), std::end(kTypes), type) == std::end(kTypes)) fail(i, "unknown type \"" + type + "\"");
    if (type == "key" && (!e.contains("key") || !e["key"].is_string() || !KeyFromName(e["key"].get<std::string>())))
      fail(i, "\"key\" must name a key");
    if (type == "click" && (!e.contains("target") || !e["target"].is_string())) fail(i, "\"target\" must name an element");
    if (type == "tap" && !e.contains("world")) fail(i, "\"world\" is missing");
    if (type == "drag" && (!e.contains("from") || !e.contains("to"))) fail(i, "\"from\" and \"to\" are needed");
    if ((type == "mouse" || type == "touch") && (!e.contains("x") || !e.contains("y"))) fail(i, "\"x\" and \"y\" are needed");
    if (type == "pad") {
      bool button = e.contains("button") && e["button"].is_string() && PadButtonFromName(e["button"].get<std::string>());
      bool stick = e.contains("stick") && IsStick(e["stick"]);
      // Equal flags mean that neither form is valid or that both are, and both cases are refused.
      if (button == stick) fail(i, "a pad event needs a \"button\" naming a pad button or a \"stick\" [x, y]");
    }
    // The index is the event's place in the script as written. It is kept because the sort below
    // can move the step, and log messages must still point at the right entry.
    out->steps_.push_back({e["t"].get<double>(), e, i});
    ++i;
  }
  // Poll stops at the first step that is not due, so times must ascend. The sort is stable so that
  // a "down" and an "up" both at 1.0 keep their order in the script.
  std::stable_sort(out->steps_.begin(), out->steps_.end(), [](const Step& a, const Step& b) { return a.t < b.t; });
  return out;
}

std::unique_ptr<ScriptedInput> ScriptedInput::FromFile(const std::string& path) {
  BoundedRead read = ReadRegularFile(path, kInputScriptLimit);
  // Bytes are absent both for a file that does not exist and for one that could not be read;
  // `missing` tells the two apart.
  if (!read.bytes) throw std::runtime_error(read.missing ? path + ": no such file" : read.problem);
  nlohmann::json doc;
  try {
    doc = nlohmann::json::parse(*read.bytes);
  } catch (const nlohmann::json::parse_error& e) {
    // Rethrown as std::runtime_error, so callers handle one exception type for bad JSON and bad
    // events alike.
    throw std::runtime_error(path + ": " + e.what());
  }
  return FromJson(doc, path);
}

// Follow-up times count from the step's own time, not from the frame that expands it. A field of
// the wrong JSON type makes value() throw, which Poll catches.
void ScriptedInput::Expand(const Step& s, std::vector<InputEvent>& out) {
  const auto& e = s.event;
  std::string type = e["type"];
  auto skip = [&](const std::string& why) { Log::Warn("scripted input: event ", s.index, " (", type, ") skipped: ", why); };
  auto xy = [&]() { return Vec2{e.value("x", 0.0f), e.value("y", 0.0f)}; };
  if (type == "key") {
    // FromJson has already checked the name, so the optional holds a key.
    Key k = *KeyFromName(e["key"].get<std::string>());
    std::string action = e.value("action", "press");
    if (action == "down" || action == "press") out.push_back({InputEvent::KeyDown, k});
    if (action == "up") out.push_back({InputEvent::KeyUp, k});
    if (action == "press") followUps_.push_back({s.t + 1e-6, {InputEvent::KeyUp, k}});
  } else if (type == "mouse") {
    std::string action = e.value("action", "move");
    InputEvent ev{action == "down" ? InputEvent::MouseDown : action == "up" ? InputEvent::MouseUp : InputEvent::MouseMove};
    ev.button = e.value("button", 0);
    ev.position = xy();
    out.push_back(ev);
  } else if (type == "touch") {
    std::string phase = e.value("phase", "began");
    InputEvent ev{phase == "began" ? InputEvent::TouchBegan : phase == "ended" ? InputEvent::TouchEnded : InputEvent::TouchMoved};
    ev.finger = e.value("finger", 0);
    ev.position = xy();
    out.push_back(ev);
  } else if (type == "tap" || type == "click") {
    // Tap and click differ only in how the point is found; both then move there and press at once.
    std::optional<Vec2> at;
    if (type == "tap") {
      at = WorldToScreen(e["world"]);
      if (!at) return skip("no camera, or the point is not [x, y]");
    } else {
      std::string target = e["target"];
      if (Locator()) at = Locator()(target);
      if (!at) return skip("no visible interface element \"" + target + "\"");
    }
    InputEvent move{InputEvent::MouseMove};
    move.position = *at;
    InputEvent down{InputEvent::MouseDown};
    down.position = *at;
    InputEvent up{InputEvent::MouseUp};
    up.position = *at;
    out.push_back(move);
    out.push_back(down);
    // The release comes a frame later, as a finger lifts.
    followUps_.push_back({s.t + 1e-6, up});
  } else if (type == "drag") {
    // Both ends are resolved when the drag starts, so a camera that moves during the drag does not
    // bend its path.
    auto from = WorldToScreen(e["from"]);
    auto to = WorldToScreen(e["to"]);
    if (!from || !to) return skip("no camera, or a point is not [x, y]");
    double duration = std::max(0.0, e.value("duration", 0.3));
    InputEvent move{InputEvent::MouseMove};
    move.position = *from;
    InputEvent down{InputEvent::MouseDown};
    down.position = *from;
    out.push_back(move);
    out.push_back(down);
    // About 60 moves a second, and at least two. A drag at 1.0 lasting 0.5 gets 30 moves, the last
    // at 1.5 exactly on `to`, and the release at 1.500001. The tiny offset sorts the release
    // behind the last move.
    const int steps = std::max(2, static_cast<int>(duration * 60));
    for (int k = 1; k <= steps; ++k) {
      InputEvent m{InputEvent::MouseMove};
      m.position = Vec2::Lerp(*from, *to, static_cast<float>(k) / steps);
      followUps_.push_back({s.t + duration * k / steps, m});
    }
    InputEvent up{InputEvent::MouseUp};
    up.position = *to;
    followUps_.push_back({s.t + duration + 1e-6, up});
  } else if (type == "pad") {
    if (e.contains("stick")) {
      InputEvent ev{InputEvent::PadStick};
      ev.stick = {e["stick"][0].get<float>(), e["stick"][1].get<float>()};
      out.push_back(ev);
      return;
    }
    // Without a "stick", FromJson let the event through only with a known button name, so this
    // holds a value.
    PadButton b = *PadButtonFromName(e["button"].get<std::string>());
    std::string action = e.value("action", "press");
    InputEvent down{InputEvent::PadButtonDown};
    down.padButton = b;
    InputEvent up{InputEvent::PadButtonUp};
    up.padButton = b;
    if (action == "down" || action == "press") out.push_back(down);
    if (action == "up") out.push_back(up);
    if (action == "press") followUps_.push_back({s.t + 1e-6, up});
  } else if (type == "focus") {
    out.push_back({e.value("gained", true) ? InputEvent::FocusGained : InputEvent::FocusLost});
  }
}

// Follow-ups queued by Expand during this call wait for a later one, even if already due. A key
// press at 1.0 polled at 1.02 gives KeyDown now and KeyUp at the next Poll, so the game sees the
// key held for a frame.
void ScriptedInput::Poll(double playTime, std::vector<InputEvent>& out) {
  // Follow-ups first: they were due before anything newly expanded this frame.
  std::stable_sort(followUps_.begin(), followUps_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  size_t n = 0;
  while (n < followUps_.size() && followUps_[n].first <= playTime) out.push_back(followUps_[n++].second);
  followUps_.erase(followUps_.begin(), followUps_.begin() + static_cast<long>(n));
  while (next_ < steps_.size() && steps_[next_].t <= playTime) {
    // next_ moves on before Expand runs, so an event that throws is dropped once and not tried
    // again at every Poll.
    const Step& s = steps_[next_++];
    try {
      Expand(s, out);
    } catch (const nlohmann::json::exception& e) {
      Log::Warn("scripted input: event ", s.index, " skipped: ", e.what());
    }
  }
}

}  // namespace eng
