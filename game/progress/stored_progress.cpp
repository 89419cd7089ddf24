// The store at start-up: first-start initialisation, the save dictionary and its text, clearing.
#include "engine/base/log.h"
#include "engine/scene/engine.h"
#include "game/core/constants.h"
#include "game/core/game_manager.h"
#include "game/core/utils.h"
#include "game/progress/cloud_keys.h"
#include "platform/remote_config.h"

namespace game {

namespace {
eng::PreferencesStore& Prefs() { return eng::Engine::Get().prefs(); }
std::string InitedKey() { return std::string(Constants::INITED_KEY) + std::to_string(Constants::DEBUG_VERSION); }

constexpr size_t kShownProblems = 10;

// What every first start stores outside the dictionary: every machine has it, nothing to carry.
bool IsFirstStartValue(std::string_view key, int32_t value) {
  return value == static_cast<int32_t>(LevelState::OPENED) && (key == Utils::RoomKey(1) || key == Utils::LevelKey(1, 1));
}
}  // namespace

std::string Utils::GetStringFromDict(const SaveDictionary& pDict) { return EncodeSaveDictionary(pDict); }

SaveDictionary Utils::GetDictFromString(std::string_view pString) {
  std::vector<SaveDictionaryProblem> problems;
  SaveDictionary dict = DecodeSaveDictionary(pString, &problems);
  eng::CappedLog log(eng::LogLevel::Warn, kShownProblems);
  for (const auto& p : problems) log.Add("save dictionary: skipped the piece \"", p.piece.substr(0, 80), "\": ", p.reason);
  log.Finish("save dictionary pieces skipped");
  return dict;
}

void GameManager::SetSyncedInt(std::string_view key, int32_t value) {
  Prefs().SetInt(key, value);
  deviceDataSaves.Set(key, value);
}

void GameManager::StoreSaveDictionary() {
  Prefs().SetString(Constants::ICLOUD_SAVES_KEY, Utils::GetStringFromDict(deviceDataSaves));
}

void GameManager::_InitSaves() {
  auto& prefs = Prefs();
  std::string marker = InitedKey();
  if (prefs.HasKey(marker)) {
    prefs.SetInt(Constants::GAME_WAS_STARTED_SECOND_TIME_KEY, 1);
  } else {
    eng::Log::Info("need to clear saves");
    InitProgress();
    prefs.SetInt(marker, 1);
  }
  deviceDataSaves = Utils::GetDictFromString(prefs.GetString(Constants::ICLOUD_SAVES_KEY));
  _RestoreSyncedKeysFromStore();
  _SubscribeRemoteConfig();
  platform::RemoteConfig::Get().FetchConfigs({}, {});
  prefs.Save();
}

// A run killed between saving a result and saving the dictionary's text (or a store from before
// both went in one save) holds the result without its place in the dictionary; since the result
// no longer improves, nothing else would ever carry it to the cloud. The store is this machine's
// truth: a missing key is added, a lower progress value raised, a different setting taken.
void GameManager::_RestoreSyncedKeysFromStore() {
  eng::CappedLog log(eng::LogLevel::Warn, kShownProblems);
  for (const auto& [key, value] : Prefs().entries()) {
    auto range = SyncedKeyRange(key);
    const int32_t* stored = std::get_if<int32_t>(&value);
    if (!range || !stored || !range->Contains(*stored)) continue;
    std::optional<int32_t> held = deviceDataSaves.Get(key);
    if (!held && IsFirstStartValue(key, *stored)) continue;
    if (held && (IsCloudSettingKey(key) ? *held == *stored : *held >= *stored)) continue;
    log.Add("save dictionary: \"", key, "\" ", held ? "held " + std::to_string(*held) : std::string("was missing"),
            "; restored from the store (", *stored, ")");
    deviceDataSaves.Set(key, *stored);
  }
  log.Finish("save dictionary keys restored");
  if (log.count() > 0) StoreSaveDictionary();
}

void GameManager::_SubscribeRemoteConfig() {
  // Once per service: clearing progress runs this again and must not double the handler.
  platform::RemoteConfig& config = platform::RemoteConfig::Get();
  if (_remoteConfigSubscribed == &config) return;
  _remoteConfigSubscribed = &config;
  config.SubscribeFetchCompleted(&Constants::AccureDataFromRemoteSettingsHandler);
}

void GameManager::InitProgress() {
  auto& prefs = Prefs();
  eng::Log::Info("deleting all prefs");
  prefs.DeleteAll();
  deviceDataSaves.clear();

  prefs.SetInt(Utils::RoomKey(1), static_cast<int>(RoomState::OPENED));
  prefs.SetInt(Constants::CURRENT_ROOM_KEY, 1);
  prefs.SetInt(Constants::CURRENT_LEVEL_KEY, 1);
  prefs.SetInt(Constants::CURRENT_LEVEL_ELIMINATOR_KEY, 1);
  prefs.SetInt(Utils::LevelKey(1, 1), static_cast<int>(LevelState::OPENED));

  SetSyncedInt(Constants::RED_BLOOD_STATE_KEY, 1);
  SetSyncedInt(Constants::SOUND_SETTING_KEY, 1);
  SetSyncedInt(Constants::MUSIC_SETTING_KEY, 1);

  prefs.SetInt(Constants::TOTAL_BOMBS_SPENT_KEY, 0);
  prefs.SetInt(Constants::TOTAL_MONSTERS_KILLED_KEY, 0);
  prefs.SetInt(Constants::TOTAL_COLLECTED_ELIMINATOR_BOMBS_KEY, 0);

  prefs.SetString(Constants::ICLOUD_SAVES_KEY, "");
  prefs.SetInt(Constants::CAN_SEND_ICLOUD_KEY, -1);
  prefs.SetInt(Constants::SPECIAL_ICLOUD_KEY, 0);

  SetSyncedInt(Constants::RATING_WAS_SHOWED_KEY, 0);
  prefs.SetInt(Constants::RATING_WAS_SHOWED_LOCAL_KEY, 0);
  prefs.SetInt(Constants::SHOULD_SHOW_RATING_KEY, 0);

  SetSyncedInt(Constants::GAME_WAS_SHARED_KEY, 0);
  prefs.SetInt(Constants::GAME_WAS_SHARED_LOCAL_KEY, 0);
  prefs.SetInt(Constants::WAS_SYNCED_ONCE_KEY, 0);
  prefs.SetInt(Constants::ADS_FLAG_1, 0);
  prefs.SetInt(Constants::ADS_FLAG_2, 0);

  StoreSaveDictionary();
}

void GameManager::ClearProgress() {
  Prefs().DeleteAll();
  _InitSaves();
}

}  // namespace game
