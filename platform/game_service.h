#pragma once
// The platform game service the game talks to: a player who signs in, achievements that are
// reported and shown, and saved games kept by name. Every request answers through its callback
// on the main thread, never inside the call itself and at the earliest one frame later, the way
// a networked service would: callers must cope with state that changed in between.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

enum class SignInResult { Success, Failure, Cancelled };

// Where an open may take the saved game from.
enum class DataSource { CacheOrNetwork, NetworkOnly };

// What an open does when the service holds more than one version of a saved game: the game
// only ever asks to keep the original (the version under the game's own name).
enum class ConflictResolution { KeepOriginal };

struct GameServiceConfig {
  bool savedGamesEnabled = true;
};

// What an open returns and a commit or delete needs: which saved game, and which version of it.
struct SavedGameMetadata {
  std::string name;
  std::string description;
  int64_t modifiedUnixMs = 0;  // 0: never committed
  uint64_t revision = 0;       // 0: never committed; every commit adds one
  bool isOpen = false;         // only metadata that came from an open may be read or committed

  bool valid() const { return isOpen && !name.empty(); }
};

using SignInCallback = std::function<void(SignInResult)>;
using StatusCallback = std::function<void(bool ok)>;
using OpenCallback = std::function<void(bool ok, const SavedGameMetadata& game)>;
using ReadCallback = std::function<void(bool ok, const std::vector<uint8_t>& data)>;
using CommitCallback = std::function<void(bool ok, const SavedGameMetadata& game)>;

class GameService {
 public:
  virtual ~GameService() = default;

  // Configures, initialises and activates the service (once, when the game manager starts).
  virtual void Configure(const GameServiceConfig& config) = 0;
  virtual bool configured() const = 0;

  // Whether the service has a local player at all (signed in or not).
  virtual bool HasLocalPlayer() const = 0;
  virtual bool IsSignedIn() const = 0;
  virtual void SignIn(SignInCallback done) = 0;

  // Reports an achievement's progress in percent; 100 unlocks it. Fails when signed out.
  virtual void ReportAchievement(const std::string& id, double percent, StatusCallback done) = 0;
  // Whether the service has recorded the achievement as unlocked for its player.
  virtual bool IsAchievementUnlocked(const std::string& id) const = 0;

  // Shows the service's achievements screen through the presenter the game installed.
  virtual void ShowAchievements();
  using AchievementsScreen = std::function<void()>;
  void SetAchievementsScreen(AchievementsScreen screen) { achievementsScreen_ = std::move(screen); }

  // Saved games. An open of a name that holds nothing yet succeeds with an empty saved game,
  // which a commit then creates.
  virtual void OpenSavedGame(const std::string& name, DataSource source, ConflictResolution conflict,
                             OpenCallback done) = 0;
  virtual void ReadSavedGame(const SavedGameMetadata& game, ReadCallback done) = 0;
  virtual void CommitSavedGame(const SavedGameMetadata& game, const std::string& description,
                               std::vector<uint8_t> data, CommitCallback done) = 0;
  virtual void DeleteSavedGame(const SavedGameMetadata& game, StatusCallback done) = 0;

 protected:
  AchievementsScreen achievementsScreen_;
};

// Saved-game names are plain words, so that a name can never become a path: 1 to 64 letters,
// digits, '_' or '-', not starting with '-'.
bool IsValidSavedGameName(const std::string& name);

}  // namespace platform
