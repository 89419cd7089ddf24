// A cloud copy comes from outside. Whatever it holds, the merge keeps to the synchronised keys and
// their ranges and never lowers what this machine already has.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/base/log.h"
#include "engine/storage/preferences_store.h"
#include "game/progress/cloud_merge.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  eng::Log::SetStderrLevel(eng::LogLevel::Error);
  std::string text(reinterpret_cast<const char*>(data), size);
  eng::MemoryPreferencesStore store;
  game::SaveDictionary local;
  const char* keys[] = {"c1-1", "c1-2", "room_1", "e1"};
  for (int i = 0; i < 4; ++i) {
    store.SetInt(keys[i], i + 1);
    local.Set(keys[i], i + 1);
  }
  game::SaveDictionary cloud = game::ReadCloudText(text);
  game::CloudDiffersFromStore(cloud, store);
  game::TakeHigherCloudValues(cloud, store, local);
  for (int i = 0; i < 4; ++i)
    if (store.GetInt(keys[i]) < i + 1) std::abort();
  eng::Log::ClearMemory();
  return 0;
}
