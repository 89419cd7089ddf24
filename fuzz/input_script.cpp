// An --input script comes from outside. Whatever it holds, it is read or refused with a message,
// and the events of a script that was read are played without a crash or a runaway.
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/input/scripted_input.h"
#include "engine/render/camera.h"
#include "engine/scene/engine.h"
#include "engine/scene/scene_object.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static eng::Engine* engine = [] {
    eng::Log::SetStderrLevel(eng::LogLevel::Error);
    auto* e = new eng::Engine({.headless = true});
    // Taps and drags need a camera to reach their screen points.
    auto* cam = eng::SceneObject::Create("cam")->AddComponent<eng::Camera>();
    cam->orthographicSize = 5;
    cam->gameObject().SetTag("MainCamera");
    return e;
  }();
  (void)engine;
  nlohmann::json doc = nlohmann::json::parse(std::string(reinterpret_cast<const char*>(data), size), nullptr, false);
  if (doc.is_discarded()) return 0;
  std::unique_ptr<eng::ScriptedInput> input;
  try {
    input = eng::ScriptedInput::FromJson(doc, "fuzz.json");
  } catch (const std::runtime_error&) {
    return 0;
  }
  std::vector<eng::InputEvent> out;
  for (double t : {0.0, 0.016, 0.5, 1.0, 60.0, 3600.0, 1e9, std::numeric_limits<double>::max()}) {
    input->Poll(t, out);
    out.clear();
  }
  eng::Log::ClearMemory();
  return 0;
}
