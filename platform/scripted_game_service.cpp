/*
 * Records each request at once, then posts its answer to a queue that runs it later. The success
 * flags and the sign-in state are read when the answer runs, not when the request is made, so a
 * test can still change them in between. Saved games and unlocks change only inside those answers,
 * and only when they succeed.
 */
#include "platform/scripted_game_service.h"

#include <algorithm>

namespace platform {

void ScriptedGameService::Configure(const GameServiceConfig& config) {
  configured_ = true;
  configuredWithSavedGames = config.savedGamesEnabled;
}

void ScriptedGameService::SignIn(SignInCallback done) {
  ++signInRequests;
  SignInResult result = signInResult;
  // The sign-in result is the exception: it is picked at the request, so queued results go to
  // sign-ins in the order they were asked for.
  if (!signInQueue.empty()) {
    result = signInQueue.front();
    signInQueue.pop_front();
  }
  answers_.Post([this, result, done = std::move(done)] {
    if (result == SignInResult::Success) signedIn = true;
    if (done) done(result);
  });
}

void ScriptedGameService::ReportAchievement(const std::string& id, double percent, StatusCallback done) {
  reports.push_back({id, percent});
  answers_.Post([this, id, percent, done = std::move(done)] {
    bool ok = reportsSucceed && signedIn;
    // Progress never goes down: a report of 40 after one of 100 leaves the achievement unlocked.
    if (ok) unlocked[id] = std::max(unlocked[id], percent);
    if (done) done(ok);
  });
}

bool ScriptedGameService::IsAchievementUnlocked(const std::string& id) const {
  auto it = unlocked.find(id);
  return it != unlocked.end() && it->second >= 100.0;
}

void ScriptedGameService::ShowAchievements() {
  ++achievementsShown;
  if (achievementsScreen_) achievementsScreen_();
}

void ScriptedGameService::OpenSavedGame(const std::string& name, DataSource, ConflictResolution, OpenCallback done) {
  opens.push_back(name);
  answers_.Post([this, name, done = std::move(done)] {
    SavedGameMetadata meta;
    meta.name = name;
    bool ok = openSucceeds && signedIn && IsValidSavedGameName(name);
    meta.isOpen = ok;
    if (done) done(ok, meta);
  });
}

void ScriptedGameService::ReadSavedGame(const SavedGameMetadata& game, ReadCallback done) {
  ++readRequests;
  answers_.Post([this, game, done = std::move(done)] {
    bool ok = readSucceeds && signedIn && game.valid();
    std::vector<uint8_t> data;
    // A game that was never committed still reads successfully, with empty data.
    if (ok)
      if (auto it = savedGames.find(game.name); it != savedGames.end()) data.assign(it->second.begin(), it->second.end());
    if (done) done(ok, data);
  });
}

void ScriptedGameService::CommitSavedGame(const SavedGameMetadata& game, const std::string& description,
                                          std::vector<uint8_t> data, CommitCallback done) {
  std::string text(data.begin(), data.end());
  // Recorded even if the commit is going to fail.
  commits.push_back({game.name, description, text});
  answers_.Post([this, game, text, done = std::move(done)] {
    bool ok = commitSucceeds && signedIn && game.valid();
    if (ok) savedGames[game.name] = text;
    SavedGameMetadata result = game;
    result.isOpen = false;
    // The revision rises only on success, while the returned metadata is closed either way.
    if (ok) ++result.revision;
    if (done) done(ok, result);
  });
}

void ScriptedGameService::DeleteSavedGame(const SavedGameMetadata& game, StatusCallback done) {
  deletes.push_back(game.name);
  answers_.Post([this, game, done = std::move(done)] {
    bool ok = deleteSucceeds && signedIn && game.valid();
    if (ok) savedGames.erase(game.name);
    if (done) done(ok);
  });
}

}  // namespace platform
