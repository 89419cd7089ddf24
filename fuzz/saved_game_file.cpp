// A saved-game file in the cloud folder comes from outside (another machine, a sync tool, anyone
// who can write the folder). It is read whole or refused, and what was read writes back the same.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/saved_game_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  platform::SavedGameFile file;
  std::string problem;
  if (!platform::DecodeSavedGameFile(text, file, &problem)) {
    if (problem.empty()) std::abort();  // a refusal always says why
    return 0;
  }
  platform::SavedGameFile again;
  if (!platform::DecodeSavedGameFile(platform::EncodeSavedGameFile(file), again, nullptr)) std::abort();
  if (again.revision != file.revision || again.modifiedUnixMs != file.modifiedUnixMs || again.data != file.data)
    std::abort();
  return 0;
}
