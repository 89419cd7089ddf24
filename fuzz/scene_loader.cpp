// Scene documents from anywhere must load or be refused with a message, never crash.
#include <cstdint>
#include <string>

#include "engine/base/log.h"
#include "engine/scene/engine.h"
#include "engine/scene/scene_loader.h"

// Each input gets its own engine, so no object carries over. Two frames are run after awakening
// because values that load may still fail in use; an exception other than ContentError escapes and
// counts as a crash.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = [] {
    eng::Log::SetStderrLevel(eng::LogLevel::Error);
    return true;
  }();
  (void)quiet;
  eng::Engine engine({.headless = true});
  // With exceptions off, malformed JSON comes back as a discarded value.
  nlohmann::json doc = nlohmann::json::parse(std::string(reinterpret_cast<const char*>(data), size), nullptr, false);
  if (doc.is_discarded()) return 0;
  try {
    auto built = eng::SceneLoader::Build(doc, "fuzz.json", engine.scenes().activeSceneId());
    engine.world().Awaken(built.roots);
    engine.RunFrames(2);
  } catch (const eng::ContentError&) {
  }
  eng::Log::ClearMemory();
  return 0;
}
