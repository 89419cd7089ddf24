// Cloud save synchronisation: the saved game "qbxsave" of the platform game service holds the
// save dictionary's text. A synchronisation opens and reads it, merges it into this machine's
// store (the better value of every synchronised key wins; the question is put to the player the
// first time the cloud differs), writes the merged text back and tells the selectors to redraw.
#include <ctime>

#include "engine/base/log.h"
#include "engine/scene/engine.h"
#include "game/core/constants.h"
#include "game/core/game_manager.h"
#include "game/core/init_game.h"
#include "game/core/screen_links.h"
#include "game/core/notification_center.h"
#include "game/core/utils.h"
#include "game/progress/cloud_merge.h"
#include "platform/dialog.h"
#include "platform/profile.h"
#include "platform/services.h"

namespace game {

namespace {

eng::PreferencesStore& Prefs() { return eng::Engine::Get().prefs(); }

platform::GameService& Service() { return platform::Services::gameService(); }

bool SignedIn() { return Service().IsSignedIn(); }

const char* TrueFalse(bool v) { return v ? "True" : "False"; }

// "2024-06-10 08:13:20", local time.
std::string LocalDateTime() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // The format yields 19 characters for a four-digit year, plus the terminator, so 32 bytes are
  // enough.
  char text[32];
  std::strftime(text, sizeof(text), "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

const std::string kSaveName(Constants::ICLOUD_FILE_NAME_SAVE);

void RefreshOptionsCloudButton() {
  // With no options panel present there is no button to refresh, and the call does nothing.
  if (auto* options = OptionsPanelControllerBase::Instance.Get()) options->ValidateICloudButton();
}

}  // namespace

// ---- Entry points ----------------------------------------------------------------------------

void GameManager::SyncOrInitGP() { SyncCloudAndroid(); }

void InitGame::SyncCloud() { GameManager::Instance().SyncCloudAndroid(); }

void GameManager::SyncCloudAndroid() {
  // Guards the open step only: the flag is cleared as soon as the open is answered, before the
  // read and merge begin.
  if (isSyncing) return;
  if (!SignedIn()) {
    eng::Log::Info("stop sync cloud");
    return;
  }
  eng::Log::Info("sync cloud");
  // Set before the request, so that the callback's reset comes last even if the service answers at
  // once.
  isSyncing = true;
  eng::Log::Info("sync cloud 2");
  Service().OpenSavedGame(kSaveName, platform::DataSource::CacheOrNetwork, platform::ConflictResolution::KeepOriginal,
                          [](bool ok, const platform::SavedGameMetadata& game) {
                            // Looked up again when the answer arrives instead of being captured,
                            // because the manager may be gone by then.
                            GameManager* gm = GameManager::instance;
                            if (!gm) return;
                            // Cleared before the result is checked; otherwise one failed open
                            // would block every later synchronisation.
                            gm->isSyncing = false;
                            if (!ok) {
                              eng::Log::Info("error reading save file from cloud");
                              return;
                            }
                            eng::Log::Info("success read file from cloud cloud");
                            // Kept for SendToCloudBack, which commits the merged text against the
                            // metadata of the latest successful open.
                            gm->gameTemp = std::make_shared<platform::SavedGameMetadata>(game);
                            // The player may have signed out while the open was under way, so the
                            // state is checked again before the read.
                            if (!SignedIn()) return;
                            Service().ReadSavedGame(game, [](bool readOk, const std::vector<uint8_t>& data) {
                              if (!readOk) {
                                eng::Log::Info("error reading save file from data from cloud");
                                return;
                              }
                              eng::Log::Info("success reading save file from data from cloud");
                              eng::Log::Info("data lenght ", data.size());
                              // The bytes are taken as they are, with no conversion; a saved game
                              // without data gives an empty string.
                              std::string text(data.begin(), data.end());
                              if (InitGame* root = InitGame::Instance.Get())
                                root->GetCombinedWithLocalStringWithCloudString(text);
                              else
                                eng::Log::Warn("cloud text dropped: there is no application root");
                            });
                          });
  eng::Log::Info("sync cloud 3");
}

// ---- Receiving and deciding ------------------------------------------------------------------

void InitGame::GetCombinedWithLocalStringWithCloudString(const std::string& pString) {
  GameManager& gm = GameManager::Instance();
  // The local game service plays the part of the phone's: it needs a signed-in player.
  const platform::Profile& profile = platform::Profile::Get();
  bool platformFits = (profile.hasGameService && SignedIn()) || profile.isIPhone;
  // Three conditions must hold: the stored cloud switch is 1, the cloud was reported available,
  // and the platform fits. If one fails, the text is dropped and the previously received data
  // stays as it was.
  if (Prefs().GetInt(Constants::CAN_SEND_ICLOUD_KEY) != 1 || !gm.nativeCloudAvailabilityFlag || !platformFits) return;
  // The text comes from outside: only the keys the game synchronises, in range, go on.
  tempHtableFromCloud = ReadCloudText(pString);
  // Text and parsed table are held in members because the player may answer the question much
  // later, and iCloudMessageOk then continues from the same data.
  tempFromCloud = pString;
  GotSomethingFromCloud();
}

bool InitGame::CheckIfThereIsChangesInCloud() { return CloudDiffersFromStore(tempHtableFromCloud, Prefs()); }

// Decides between asking and merging. SPECIAL_ICLOUD_KEY is 0 until the player has agreed or a
// synchronisation found nothing to ask about, and 1 afterwards. Example: the switch is 1, the key
// is 0 and the cloud differs, so the question is shown and the method returns. Yes sets the key to
// 1 and calls the method again; the cloud still differs, but the inner condition now fails, and
// control falls through to the merge.
void InitGame::GotSomethingFromCloud() {
  if (!SignedIn()) return;
  GameManager& gm = GameManager::Instance();
  eng::PreferencesStore& prefs = Prefs();
  bool differs = CheckIfThereIsChangesInCloud();
  eng::Log::Info("func got something from cloud");
  eng::Log::Info("tempHtableFromCloud: ", tempHtableFromCloud.size());
  eng::Log::Info("CheckIfThereIsChangesInCloud: ", TrueFalse(differs));

  // An empty table counts as nothing to ask about even if it differs from the store, so a first
  // synchronisation with an empty cloud goes straight on and uploads the local progress.
  if (differs && !tempHtableFromCloud.empty()) {
    eng::Log::Info("cheking for need to show message");
    eng::Log::Info("isShowingIcloudMessage: ", TrueFalse(isShowingIcloudMessage));
    eng::Log::Info("CAN_SEND_ICLOUD_KEY: ", prefs.GetInt(Constants::CAN_SEND_ICLOUD_KEY));
    eng::Log::Info("SPECIAL_ICLOUD_KEY: ", prefs.GetInt(Constants::SPECIAL_ICLOUD_KEY));
    // While a question is already open this is false, and with SPECIAL_ICLOUD_KEY still 0 the
    // merge below is skipped as well, so a second cloud text cannot be merged ahead of the answer.
    if (!isShowingIcloudMessage && prefs.GetInt(Constants::CAN_SEND_ICLOUD_KEY) == 1 &&
        prefs.GetInt(Constants::SPECIAL_ICLOUD_KEY) == 0 && gm.nativeCloudAvailabilityFlag) {
      isShowingIcloudMessage = true;
      eng::Log::Info("show message about cloud progress");
      platform::DialogRequest question;
      question.title = Utils::GetLocalizedString("_loc_cloudFoundChangesTitle").text;
      question.message = Utils::GetLocalizedString("_loc_cloudFoundChangesText").text;
      question.yesText = Utils::GetLocalizedString("_loc_cloudFoundChangesYesButton").text;
      question.noText = Utils::GetLocalizedString("_loc_cloudFoundChangesNoButton").text;
      // What each answer does to the progress and to the cloud switch.
      question.note = Utils::GetLocalizedString("_loc_cloudFoundChangesNote").text;
      question.yesMethod = "iCloudMessageOk";
      question.noMethod = "iCloudMessageNo";
      // The answers are called by name on this object, which is why both methods are registered in
      // the component's reflection table.
      question.target = &gameObject();
      // A question that could not be shown must not block the next one.
      if (!platform::ShowNativeDialog(question)) isShowingIcloudMessage = false;
      // Leaves before the merge: neither the local progress nor the cloud is changed until the
      // player has answered.
      return;
    }
  } else {
    eng::Log::Info("no message about cloud progress");
    isShowingIcloudMessage = false;
    // From here on the player is not asked again: later differences find the key at 1 and are
    // merged directly.
    prefs.SetInt(Constants::SPECIAL_ICLOUD_KEY, 1);
  }

  if (prefs.GetInt(Constants::CAN_SEND_ICLOUD_KEY) == 1 && prefs.GetInt(Constants::SPECIAL_ICLOUD_KEY) == 1 &&
      gm.nativeCloudAvailabilityFlag) {
    // Merge first, notify second, so that the selectors redraw from the merged values.
    UseCloudSendInCloud();
    NotificationCenter::getI().postNotification(Constants::ICLOUD_CHANGED_NOTIFY, nullptr);
  }
  prefs.Save();
}

// ---- Answers of the question ----------------------------------------------------------------

void InitGame::iCloudMessageOk() {
  eng::Log::Info("icloud Ok pressed");
  isShowingIcloudMessage = false;
  // Must be set before the call below, which would otherwise find 0 and show the same question
  // again.
  Prefs().SetInt(Constants::SPECIAL_ICLOUD_KEY, 1);
  GotSomethingFromCloud();
}

void InitGame::iCloudMessageNo() {
  eng::Log::Info("icloud No pressed");
  isShowingIcloudMessage = false;
  // With 0 stored, later cloud texts are dropped on arrival. The choice also survives a restart,
  // because NativeCodeCanUseCloud turns only -1 into 1.
  Prefs().SetInt(Constants::CAN_SEND_ICLOUD_KEY, 0);
  RefreshOptionsCloudButton();
  // The answer is the player's choice: it must outlive a crash like any other setting.
  Prefs().Save();
}

// Closes the question without choosing: both stored keys keep their values, so the next differing
// cloud text can ask again.
void InitGame::EmptyMethod() { isShowingIcloudMessage = false; }

// ---- Merging and sending back -----------------------------------------------------------------

void InitGame::UseCloudSendInCloud() {
  eng::Log::Info("use cloud data with compare");
  GameManager& gm = GameManager::Instance();
  // The order of the steps matters. Progress and setting flags are merged first, then the sound
  // and the option buttons are brought into line with the stored settings, and the text for the
  // cloud is built last so that it contains the result of the merge.
  TakeHigherCloudValues(tempHtableFromCloud, Prefs(), gm.deviceDataSaves);
  Prefs().SetInt(Constants::WAS_SYNCED_ONCE_KEY, 1);
  ApplyFromCloudSettingsFlags();
  SetMusicAndSoundFromSettings();
  if (auto* options = OptionsPanelControllerBase::Instance.Get()) {
    options->ValidateSoundMusicButtons();
    options->ValidateBloodButton();
  }
  ApplyStringForCloudSaves(true);
}

void InitGame::ApplyFromCloudSettingsFlags() {
  // A one-time switch: setting it to false leaves the music, sound and blood settings out of the
  // next merge only, since it goes back to true below.
  if (combineSettingsCloudFlags) {
    ApplyFlagFromCloud(std::string(Constants::MUSIC_SETTING_KEY));
    ApplyFlagFromCloud(std::string(Constants::SOUND_SETTING_KEY));
    ApplyFlagFromCloud(std::string(Constants::RED_BLOOD_STATE_KEY));
  }
  combineSettingsCloudFlags = true;
}

void InitGame::ApplyFlagFromCloud(const std::string& key) {
  TakeCloudSetting(key, tempHtableFromCloud, Prefs(), GameManager::Instance().deviceDataSaves);
}

void InitGame::ApplyStringForCloudSaves(bool send) {
  eng::Log::Info("make string for cloud");
  std::string text = Utils::GetStringFromDict(GameManager::Instance().deviceDataSaves);
  // The text is also kept in the local store, whether or not it is sent; with send false this is
  // the method's only lasting effect.
  Prefs().SetString(Constants::ICLOUD_SAVES_KEY, text);
  eng::Log::Info("and send it to cloud");
  if (send) SendCombinedLocalAndCloudStrings(text);
  Prefs().Save();
}

void InitGame::SendCombinedLocalAndCloudStrings(const std::string& pString) {
  GameManager::Instance().SendToCloudBack(pString);
}

void GameManager::SendToCloudBack(const std::string& pString) {
  eng::Log::Info("send to cloud");
  // Checked again here because the merge can follow a question that stayed open for a long time,
  // during which the player may have signed out.
  if (!SignedIn()) return;
  if (!gameTemp) {
    // Every merge follows an open; without one there is nothing to write to.
    eng::Log::Info("error writing save file");
    return;
  }
  // Replaces the content of the saved game opened last with the whole merged text. A failed write
  // is only logged: the merged values are already in the local store, and the next synchronisation
  // builds and sends the text anew.
  Service().CommitSavedGame(*gameTemp, "Saved game at " + LocalDateTime(),
                            std::vector<uint8_t>(pString.begin(), pString.end()),
                            [](bool ok, const platform::SavedGameMetadata&) {
                              eng::Log::Info(ok ? "success writing save file" : "error writing save file");
                            });
}

// ---- Availability, clearing, the save-and-sync step ---------------------------------------------

void InitGame::NativeCodeCanUseCloud() {
  eng::Log::Info("can use cloud");
  GameManager::Instance().nativeCloudAvailabilityFlag = true;
  // Only -1 is turned into 1. A stored 0, the player's No, stays 0, and a 1 needs no change, so
  // calling this at every start does not override a choice.
  if (Prefs().GetInt(Constants::CAN_SEND_ICLOUD_KEY) == -1) Prefs().SetInt(Constants::CAN_SEND_ICLOUD_KEY, 1);
  RefreshOptionsCloudButton();
  Prefs().Save();
}

void InitGame::NativeCodeCanTUseCloud() {
  // Only the flag in memory changes; the stored switch keeps the player's choice for when the
  // cloud is available again.
  GameManager::Instance().nativeCloudAvailabilityFlag = false;
  RefreshOptionsCloudButton();
}

void GameManager::ClearCloudProgress() {
  eng::Log::Info("clear cloud");
  if (!SignedIn()) return;
  // The delete call needs the metadata that an open returns, hence the two steps. Only the cloud
  // copy is removed, and neither isSyncing nor gameTemp is touched.
  Service().OpenSavedGame(kSaveName, platform::DataSource::CacheOrNetwork, platform::ConflictResolution::KeepOriginal,
                          [](bool ok, const platform::SavedGameMetadata& game) {
                            if (!ok) return;
                            eng::Log::Info("success read file from cloud cloud for clear. CLEAR!");
                            if (!SignedIn()) return;
                            Service().DeleteSavedGame(game, [](bool deleted) {
                              if (!deleted) eng::Log::Warn("the cloud saved game could not be deleted");
                            });
                          });
}

void GameManager::HandleCloudBombsSync(bool sync) {
  // Runs even when no synchronisation is wanted, and before one starts, so that a merge compares
  // the cloud with current progress. The cloud answer may come after the save below; the merge
  // then saves the preferences itself.
  StoreSaveDictionary();
  if (sync) InitGame::SyncCloud();
  Prefs().Save();
}

}  // namespace game
