#pragma once
// The game service of the desktop game, kept on this machine:
// - a local player profile in <data-dir>/game-service/profile.json, made by the first sign-in;
// - <data-dir>/game-service.json settings: "signIn" ("succeed", "fail" or "cancel": how every
//   sign-in answers, for tests and for players who want none) and "cloudDir" (the folder of the
//   saved games; default <data-dir>/cloud; relative to the data dir, "~/" for the home folder),
//   so the saved game can live in any folder a sync tool carries between machines;
// - unlocked achievements in <data-dir>/game-service/achievements.json;
// - saved games as files "<name>.tcsave" in the cloud folder, each written whole or not at all.
// Copies that sync tools leave beside a saved game when two machines wrote it at once are never
// read: the original is kept, and each copy is named in the log.
// Without a data folder the service is offline: nobody signs in and every request fails.
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "platform/answer_queue.h"
#include "platform/game_service.h"
#include "platform/saved_game_folder.h"

namespace platform {

enum class SignInBehaviour { Succeed, Fail, Cancel };

struct LocalGameServiceSettings {
  SignInBehaviour signIn = SignInBehaviour::Succeed;
  std::filesystem::path cloudDir;  // absolute, after reading
};

// Reads <data-dir>/game-service.json; a missing file gives the defaults, a broken one the
// defaults with a log line that names the file and the problem.
LocalGameServiceSettings ReadLocalGameServiceSettings(const std::filesystem::path& dataDir);

class LocalGameService final : public GameService {
 public:
  explicit LocalGameService(std::filesystem::path dataDir);
  LocalGameService(std::filesystem::path dataDir, LocalGameServiceSettings settings);

  void Configure(const GameServiceConfig& config) override;
  bool configured() const override { return configured_; }
  bool HasLocalPlayer() const override { return configured_ && !dataDir_.empty(); }
  bool IsSignedIn() const override { return signedIn_; }
  void SignIn(SignInCallback done) override;
  // Signs out at once (the options of a real service would offer this).
  void SignOut() { signedIn_ = false; }

  void ReportAchievement(const std::string& id, double percent, StatusCallback done) override;
  bool IsAchievementUnlocked(const std::string& id) const override;

  void OpenSavedGame(const std::string& name, DataSource source, ConflictResolution conflict,
                     OpenCallback done) override;
  void ReadSavedGame(const SavedGameMetadata& game, ReadCallback done) override;
  void CommitSavedGame(const SavedGameMetadata& game, const std::string& description,
                       std::vector<uint8_t> data, CommitCallback done) override;
  void DeleteSavedGame(const SavedGameMetadata& game, StatusCallback done) override;

  const std::filesystem::path& dataDir() const { return dataDir_; }
  const std::filesystem::path& cloudDir() const { return settings_.cloudDir; }
  const LocalGameServiceSettings& settings() const { return settings_; }
  // The player's identifier, empty until the first sign-in made the profile.
  const std::string& playerId() const { return playerId_; }
  size_t answersPending() const { return answers_.pending(); }

 private:
  std::filesystem::path ServiceDir() const { return dataDir_ / "game-service"; }
  bool LoadOrCreateProfile();
  bool LoadAchievements();
  bool SaveAchievements();
  // The snapshot an open handed out for this metadata, or null (logged) when there is none.
  const SavedGameFile* Opened(const SavedGameMetadata& game, const char* what) const;
  bool ReadyForSavedGames(const char* what) const;

  std::filesystem::path dataDir_;
  LocalGameServiceSettings settings_;
  bool configured_ = false;
  bool savedGames_ = true;
  bool signedIn_ = false;
  std::string playerId_;
  std::optional<std::map<std::string, double>> achievements_;  // loaded at the first sign-in
  SavedGameFolder folder_;
  std::map<std::string, SavedGameFile> opened_;  // by name: what the last open of it found
  AnswerQueue answers_;
};

}  // namespace platform
