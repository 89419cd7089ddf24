/*
 * Plays a synchronisation through in memory. The local text fills both a store and a dictionary,
 * and each merge step is given the two together with the cloud's values. The result then reports
 * the store's side as "store" and the dictionary's side as "sent".
 */
#include "tools/cloud/cloud_merge_tool.h"

#include "engine/storage/preferences_store.h"
#include "game/core/constants.h"
#include "game/progress/cloud_keys.h"
#include "game/progress/cloud_merge.h"
#include "game/progress/save_dictionary.h"

namespace tools {

using game::Constants;

nlohmann::ordered_json MergeCloudTexts(const std::string& localText, const std::string& cloudText, bool keepLocalSettings) {
  eng::MemoryPreferencesStore store;
  game::SaveDictionary local = game::DecodeSaveDictionary(localText);
  for (const auto& [key, value] : local) store.SetInt(key, value);

  game::SaveDictionary cloud = game::ReadCloudText(cloudText);
  game::TakeHigherCloudValues(cloud, store, local);
  if (!keepLocalSettings)
    for (std::string_view key : {Constants::MUSIC_SETTING_KEY, Constants::SOUND_SETTING_KEY, Constants::RED_BLOOD_STATE_KEY})
      game::TakeCloudSetting(key, cloud, store, local);

  // Made an object explicitly, so that a merge without synchronised integers prints {} and not
  // null.
  nlohmann::ordered_json merged = nlohmann::ordered_json::object();
  for (const auto& [key, value] : store.entries())
    if (game::SyncedKeyRange(key))
      if (const auto* i = std::get_if<int32_t>(&value)) merged[key] = *i;
  nlohmann::ordered_json out;
  out["store"] = merged;
  out["sent"] = game::EncodeSaveDictionary(local);
  return out;
}

}  // namespace tools
