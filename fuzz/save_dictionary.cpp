// Any text may arrive as a save dictionary (a cloud copy, an old store). Decoding never crashes,
// and what it keeps encodes and decodes back to itself.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/base/log.h"
#include "game/progress/save_dictionary.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  eng::Log::SetStderrLevel(eng::LogLevel::Error);
  std::string text(reinterpret_cast<const char*>(data), size);
  game::SaveDictionary dict = game::DecodeSaveDictionary(text);
  std::string again = game::EncodeSaveDictionary(dict);
  if (!(game::DecodeSaveDictionary(again) == dict)) std::abort();
  eng::Log::ClearMemory();
  return 0;
}
