#pragma once
// A game service for tests: everything it answers is set by the test, every request is recorded,
// and answers come back a frame later on the main thread like the real service's.
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "platform/answer_queue.h"
#include "platform/game_service.h"

namespace platform {

class ScriptedGameService final : public GameService {
 public:
  // What a sign-in answers. A success signs the player in.
  SignInResult signInResult = SignInResult::Success;
  // Answers for the next sign-ins, used before `signInResult`.
  std::deque<SignInResult> signInQueue;
  bool hasLocalPlayer = true;
  bool signedIn = false;
  bool reportsSucceed = true;
  bool openSucceeds = true;
  bool readSucceeds = true;
  bool commitSucceeds = true;
  bool deleteSucceeds = true;

  struct Report {
    std::string id;
    double percent;
  };
  struct Commit {
    std::string name;
    std::string description;
    std::string text;  // the data, as text
  };
  std::vector<Report> reports;
  std::vector<std::string> opens;  // names, in request order
  std::vector<Commit> commits;
  std::vector<std::string> deletes;
  int signInRequests = 0;
  int readRequests = 0;
  int achievementsShown = 0;
  bool configuredWithSavedGames = false;

  // The saved games the service holds, by name, as text.
  std::map<std::string, std::string> savedGames;
  std::map<std::string, double> unlocked;

  void Configure(const GameServiceConfig& config) override;
  bool configured() const override { return configured_; }
  bool HasLocalPlayer() const override { return hasLocalPlayer; }
  bool IsSignedIn() const override { return signedIn; }
  void SignIn(SignInCallback done) override;
  void ReportAchievement(const std::string& id, double percent, StatusCallback done) override;
  bool IsAchievementUnlocked(const std::string& id) const override;
  void ShowAchievements() override;
  void OpenSavedGame(const std::string& name, DataSource source, ConflictResolution conflict,
                     OpenCallback done) override;
  void ReadSavedGame(const SavedGameMetadata& game, ReadCallback done) override;
  void CommitSavedGame(const SavedGameMetadata& game, const std::string& description,
                       std::vector<uint8_t> data, CommitCallback done) override;
  void DeleteSavedGame(const SavedGameMetadata& game, StatusCallback done) override;

  size_t answersPending() const { return answers_.pending(); }

 private:
  bool configured_ = false;
  AnswerQueue answers_;
};

}  // namespace platform
