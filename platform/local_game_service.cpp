/*
 * Answers sign-in, achievement and saved-game requests from files in the data folder and the cloud
 * folder. Each request posts a closure to answers_ and does its work there, so its checks see the
 * state at the time the closure runs. Configure must come before a sign-in can succeed; a
 * successful sign-in loads the profile and the achievements and sets signedIn_, which the other
 * requests need. A saved game must be opened before it is read, committed or deleted: opened_
 * holds the snapshot by name, and a successful commit or delete removes it.
 */
#include "platform/local_game_service.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <random>

#include <nlohmann/json.hpp>

#include "engine/base/bounded_file.h"
#include "engine/base/log.h"
#include "engine/base/utf8.h"
#include "platform/atomic_file.h"

namespace platform {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

int64_t NowUnixMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Draws 32 random hex digits and puts a dash before digits 8, 12, 16 and 20, which gives groups of
// 8-4-4-4-12 and 36 characters in all.
std::string NewPlayerId() {
  std::random_device rd;
  std::uniform_int_distribution<int> hex(0, 15);
  static const char* digits = "0123456789abcdef";
  std::string id;
  for (int i = 0; i < 32; ++i) {
    if (i == 8 || i == 12 || i == 16 || i == 20) id += '-';
    id += digits[hex(rd)];
  }
  return id;
}

fs::path ExpandCloudDir(const std::string& text, const fs::path& dataDir) {
  if (text == "~" || text.rfind("~/", 0) == 0) {
    const char* home = std::getenv("HOME");
    // For "~/saves" two characters are cut, leaving "saves"; for "~" alone one is cut, leaving
    // nothing to append. A slash left at the front would make the right side absolute, and
    // operator/ would then drop the home folder.
    if (home && *home) return fs::path(home) / text.substr(text.size() > 1 ? 2 : 1);
  }
  fs::path p(text);
  return p.is_absolute() ? p : dataDir / p;
}

const char* kSettingsFile = "game-service.json";

}  // namespace

LocalGameServiceSettings ReadLocalGameServiceSettings(const fs::path& dataDir) {
  LocalGameServiceSettings s;
  if (dataDir.empty()) return s;
  // Set before the file is looked at, so that each early return below still carries a usable
  // folder.
  s.cloudDir = dataDir / "cloud";
  fs::path file = dataDir / kSettingsFile;
  eng::BoundedRead read = eng::ReadRegularFile(file, eng::kTableFileLimit);
  if (!read.bytes) {
    if (!read.missing) eng::Log::Warn(read.problem, "; the game service uses its defaults");
    return s;
  }
  const std::string* text = &*read.bytes;
  // The last argument turns parse exceptions off: broken text comes back as a discarded value,
  // which the next line tests.
  json doc = json::parse(*text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    eng::Log::Warn(file.string(), ": not a JSON object; the game service uses its defaults");
    return s;
  }
  if (auto it = doc.find("signIn"); it != doc.end()) {
    // A value that is not a string becomes empty text and ends in the warning branch, with the
    // default Succeed left in place.
    std::string v = it->is_string() ? it->get<std::string>() : "";
    if (v == "succeed") s.signIn = SignInBehaviour::Succeed;
    else if (v == "fail") s.signIn = SignInBehaviour::Fail;
    else if (v == "cancel") s.signIn = SignInBehaviour::Cancel;
    else eng::Log::Warn(file.string(), ": \"signIn\" must be \"succeed\", \"fail\" or \"cancel\"; using \"succeed\"");
  }
  if (auto it = doc.find("cloudDir"); it != doc.end()) {
    if (it->is_string() && !it->get<std::string>().empty()) s.cloudDir = ExpandCloudDir(it->get<std::string>(), dataDir);
    else eng::Log::Warn(file.string(), ": \"cloudDir\" must be a folder name; using ", s.cloudDir.string());
  }
  // Without this a misspelt key would leave its default in force with no sign of why.
  for (auto& [key, value] : doc.items())
    if (key != "signIn" && key != "cloudDir") eng::Log::Warn(file.string(), ": unknown setting \"", key, "\" ignored");
  return s;
}

// dataDir is copied here, not moved, because both arguments read it and their order of evaluation
// is not fixed.
LocalGameService::LocalGameService(fs::path dataDir)
    : LocalGameService(dataDir, ReadLocalGameServiceSettings(dataDir)) {}

// folder_ is built from the member settings_, as the parameter has been moved from by then. This
// relies on settings_ being declared before folder_ in the class.
LocalGameService::LocalGameService(fs::path dataDir, LocalGameServiceSettings settings)
    : dataDir_(std::move(dataDir)), settings_(std::move(settings)), folder_(settings_.cloudDir) {
  // Settings handed in directly may lack a folder. folder_ was already built from the empty path,
  // so it has to be replaced together with the setting.
  if (!dataDir_.empty() && settings_.cloudDir.empty()) {
    settings_.cloudDir = dataDir_ / "cloud";
    folder_ = SavedGameFolder(settings_.cloudDir);
  }
}

void LocalGameService::Configure(const GameServiceConfig& config) {
  // Set even without a data folder; SignIn then fails at its own check for that.
  configured_ = true;
  savedGames_ = config.savedGamesEnabled;
  if (dataDir_.empty()) eng::Log::Warn("the game service has no data folder: it runs offline");
}

void LocalGameService::SignIn(SignInCallback done) {
  answers_.Post([this, done = std::move(done)] {
    // Failure is the starting value, so only the cancel and success branches change it. The
    // profile is loaded before the achievements, and when either fails signedIn_ stays as it was.
    SignInResult result = SignInResult::Failure;
    if (!configured_) {
      eng::Log::Warn("sign-in refused: the game service is not configured");
    } else if (dataDir_.empty()) {
      eng::Log::Warn("sign-in failed: the game service is offline");
    } else if (settings_.signIn == SignInBehaviour::Fail) {
      eng::Log::Info("sign-in failed (", kSettingsFile, " says so)");
    } else if (settings_.signIn == SignInBehaviour::Cancel) {
      eng::Log::Info("sign-in cancelled (", kSettingsFile, " says so)");
      result = SignInResult::Cancelled;
    } else if (LoadOrCreateProfile() && LoadAchievements()) {
      signedIn_ = true;
      result = SignInResult::Success;
    }
    if (done) done(result);
  });
}

// Takes the identifier from an existing profile or writes a new one. No text and no problem means
// that there is no file yet; a reported problem stops the sign-in, so a profile that is merely
// unreadable for now is not replaced by a new identity.
bool LocalGameService::LoadOrCreateProfile() {
  fs::path file = ServiceDir() / "profile.json";
  std::string problem;
  auto text = ReadWholeFile(file, &problem);
  if (text) {
    json doc = json::parse(*text, nullptr, false);
    // The order of these tests matters: operator[] on a non-const object inserts a missing key,
    // and on an array or a number it throws.
    if (doc.is_object() && doc.contains("playerId") && doc["playerId"].is_string() &&
        !doc["playerId"].get<std::string>().empty()) {
      playerId_ = doc["playerId"].get<std::string>();
      return true;
    }
    // A profile that cannot be read is kept for the player to look at, and a new one is made.
    fs::path aside = file;
    // The time in the name keeps files set aside earlier from being replaced by this one.
    aside += ".damaged-" + std::to_string(NowUnixMs());
    std::error_code ec;
    fs::rename(file, aside, ec);
    eng::Log::Warn(file.string(), " is damaged; moved to ", aside.string(), " and a new profile is made");
  } else if (!problem.empty()) {
    eng::Log::Error("sign-in failed: ", problem);
    return false;
  }
  // The login name is whatever bytes the system holds: the profile keeps it as valid text.
  const char* user = std::getenv("USER");
  json profile = {{"playerId", NewPlayerId()},
                  {"displayName", user && *user ? eng::ValidUtf8(user) : std::string("Player")},
                  {"createdUnixMs", NowUnixMs()}};
  if (!WriteFileAtomically(file, eng::DumpJson(profile, 2) + "\n", &problem)) {
    eng::Log::Error("sign-in failed: cannot make the player profile: ", problem);
    return false;
  }
  // Taken over only after the write succeeded, so playerId_ does not name a player that no file
  // records.
  playerId_ = profile["playerId"].get<std::string>();
  eng::Log::Info("new player profile ", playerId_, " made in ", file.string());
  return true;
}

bool LocalGameService::LoadAchievements() {
  // SignOut leaves the map in place, so a second sign-in goes on with the values in memory and
  // does not read the file again.
  if (achievements_) return true;
  // The map exists from here on, so a missing or damaged file counts as "no achievements yet" and
  // the sign-in goes on.
  achievements_.emplace();
  fs::path file = ServiceDir() / "achievements.json";
  std::string problem;
  auto text = ReadWholeFile(file, &problem);
  if (!text) {
    if (!problem.empty()) {
      eng::Log::Error("sign-in failed: ", problem);
      // Without this reset the next sign-in would take the empty map for a loaded one, and the
      // next save would write over the achievements still in the file.
      achievements_.reset();
      return false;
    }
    return true;
  }
  json doc = json::parse(*text, nullptr, false);
  if (!doc.is_object() || !doc.contains("achievements") || !doc["achievements"].is_object()) {
    fs::path aside = file;
    aside += ".damaged-" + std::to_string(NowUnixMs());
    std::error_code ec;
    fs::rename(file, aside, ec);
    eng::Log::Warn(file.string(), " is damaged; moved to ", aside.string(),
                   "; the achievements it held are recorded again as they are reported");
    return true;
  }
  // An entry that is not a number is passed over, and it is gone from the file after the next
  // save, which writes the map alone.
  for (auto& [id, value] : doc["achievements"].items())
    if (value.is_number()) (*achievements_)[id] = value.get<double>();
  return true;
}

// Writes the whole map each time, not one entry. It needs a loaded map: ReportAchievement calls it
// only when signedIn_ is set, which happens only after LoadAchievements succeeded.
bool LocalGameService::SaveAchievements() {
  json list = json::object();
  for (auto& [id, percent] : *achievements_) list[id] = percent;
  json doc = {{"playerId", playerId_}, {"achievements", list}};
  std::string problem;
  if (!WriteFileAtomically(ServiceDir() / "achievements.json", eng::DumpJson(doc, 2) + "\n", &problem)) {
    eng::Log::Error("cannot record achievements: ", problem);
    return false;
  }
  return true;
}

void LocalGameService::ReportAchievement(const std::string& id, double percent, StatusCallback done) {
  answers_.Post([this, id, percent, done = std::move(done)] {
    bool ok = false;
    if (!signedIn_) {
      eng::Log::Info("achievement ", id, " not reported: nobody is signed in");
    } else if (id.empty() || id.size() > 128 || !(percent >= 0)) {
      // The condition is written as !(percent >= 0) so that NaN, which fails every comparison, is
      // refused along with negative numbers.
      eng::Log::Warn("achievement report refused: bad identifier or progress");
    } else {
      // A new identifier starts at 0. Progress is capped at 100 and does not go down: with 40
      // stored, a report of 25 leaves 40 and a report of 250 gives 100.
      double& stored = (*achievements_)[id];
      double before = stored;
      stored = std::max(stored, std::min(percent, 100.0));
      // An unchanged value counts as success without a write. After a failed save the old value is
      // put back; otherwise a repeat of the same report would look unchanged and succeed with
      // nothing recorded.
      ok = stored == before || SaveAchievements();
      if (!ok) stored = before;
    }
    if (done) done(ok);
  });
}

// Answers at once from memory, so a report still waiting in the queue does not show yet. After
// SignOut the answer is false even though the map is still loaded.
bool LocalGameService::IsAchievementUnlocked(const std::string& id) const {
  if (!signedIn_ || !achievements_) return false;
  auto it = achievements_->find(id);
  return it != achievements_->end() && it->second >= 100.0;
}

bool LocalGameService::ReadyForSavedGames(const char* what) const {
  if (!configured_ || !savedGames_) {
    eng::Log::Warn("saved game ", what, " refused: saved games are not enabled");
    return false;
  }
  if (dataDir_.empty()) {
    eng::Log::Warn("saved game ", what, " failed: the game service is offline");
    return false;
  }
  if (!signedIn_) {
    eng::Log::Info("saved game ", what, " refused: nobody is signed in");
    return false;
  }
  return true;
}

// The entry is found by name alone; the revision in the metadata is not compared. The pointer
// leads into opened_ and holds until that entry is erased.
const SavedGameFile* LocalGameService::Opened(const SavedGameMetadata& game, const char* what) const {
  auto it = opened_.find(game.name);
  if (!game.valid() || it == opened_.end()) {
    eng::Log::Warn("saved game ", what, " refused: \"", game.name, "\" was not opened");
    return nullptr;
  }
  return &it->second;
}

// The source and conflict arguments are unnamed because they change nothing: the file in the cloud
// folder is what gets opened.
void LocalGameService::OpenSavedGame(const std::string& name, DataSource, ConflictResolution, OpenCallback done) {
  answers_.Post([this, name, done = std::move(done)] {
    SavedGameMetadata meta;
    meta.name = name;
    bool ok = false;
    // Checked before anything else because the name becomes part of a file name in the cloud
    // folder.
    if (!IsValidSavedGameName(name)) {
      eng::Log::Warn("saved game open refused: \"", name, "\" is not a valid saved game name");
    } else if (ReadyForSavedGames("open")) {
      RemoveStaleTemporaries(folder_.FileFor(name));
      for (const fs::path& copy : folder_.ConflictCopies(name))
        eng::Log::Warn("ignoring conflict copy ", copy.filename().string(), " of saved game ", name,
                       ": keeping the original");
      SavedGameFile file;
      std::string problem;
      // A missing or damaged file opens as an empty saved game. Only Failed leaves ok false: shown
      // as empty, such a file could be replaced by the next commit.
      switch (folder_.Read(name, file, &problem)) {
        case SavedGameFolder::ReadResult::Ok: ok = true; break;
        case SavedGameFolder::ReadResult::Missing: file = {}; ok = true; break;
        case SavedGameFolder::ReadResult::Damaged: {
          fs::path aside = folder_.MoveAside(name);
          eng::Log::Warn("saved game damaged (", problem, "); ",
                         aside.empty() ? std::string("it could not be moved aside") : "moved to " + aside.string(),
                         "; starting from an empty saved game");
          file = {};
          ok = true;
          break;
        }
        case SavedGameFolder::ReadResult::Failed: eng::Log::Error("saved game open failed: ", problem); break;
      }
      if (ok) {
        meta.description = file.description;
        meta.modifiedUnixMs = file.modifiedUnixMs;
        meta.revision = file.revision;
        meta.isOpen = true;
        // Comes last because it moves the file away after its fields were copied to meta. Opening
        // a name again replaces its earlier snapshot.
        opened_[name] = std::move(file);
      }
    }
    if (done) done(ok, meta);
  });
}

// Serves the bytes found by the last open, not those on disk, so a change made by another machine
// since then shows only after a new open.
void LocalGameService::ReadSavedGame(const SavedGameMetadata& game, ReadCallback done) {
  answers_.Post([this, game, done = std::move(done)] {
    static const std::vector<uint8_t> kNothing;
    const SavedGameFile* file = ReadyForSavedGames("read") ? Opened(game, "read") : nullptr;
    if (done) done(file != nullptr, file ? file->data : kNothing);
  });
}

void LocalGameService::CommitSavedGame(const SavedGameMetadata& game, const std::string& description,
                                       std::vector<uint8_t> data, CommitCallback done) {
  // mutable lets the body move data out of the closure; in a const closure std::move would quietly
  // copy the bytes.
  answers_.Post([this, game, description, data = std::move(data), done = std::move(done)]() mutable {
    SavedGameMetadata result = game;
    result.isOpen = false;
    bool ok = false;
    if (ReadyForSavedGames("commit") && Opened(game, "commit")) {
      SavedGameFile file;
      // Another machine may have written the file since the open; the revision still only grows.
      SavedGameFile onDisk;
      // Takes the higher of the two revisions and adds one: opened at 4 with 7 now on disk gives
      // 8, and opened at 4 with no readable file gives 5. Only the number takes account of the
      // other machine's file; its content is replaced, not merged.
      uint64_t base = game.revision;
      if (folder_.Read(game.name, onDisk, nullptr) == SavedGameFolder::ReadResult::Ok)
        base = std::max(base, onDisk.revision);
      file.revision = base + 1;
      file.modifiedUnixMs = NowUnixMs();
      file.description = description;
      file.data = std::move(data);
      std::string problem;
      // When the write fails the entry stays in opened_, so the same metadata can be committed
      // again, but the caller must supply the bytes anew.
      if (folder_.Write(game.name, file, &problem)) {
        ok = true;
        result.revision = file.revision;
        result.modifiedUnixMs = file.modifiedUnixMs;
        result.description = file.description;
        opened_.erase(game.name);  // a commit closes the saved game, as with any saved-games service
      } else {
        eng::Log::Error("saved game commit failed: ", problem);
      }
    }
    if (done) done(ok, result);
  });
}

void LocalGameService::DeleteSavedGame(const SavedGameMetadata& game, StatusCallback done) {
  answers_.Post([this, game, done = std::move(done)] {
    bool ok = false;
    if (ReadyForSavedGames("delete") && Opened(game, "delete")) {
      std::string problem;
      ok = folder_.Remove(game.name, &problem);
      // Erased only after the file is gone, so a failed delete can be repeated without another
      // open.
      if (ok) opened_.erase(game.name);
      else eng::Log::Error("saved game delete failed: ", problem);
    }
    if (done) done(ok);
  });
}

}  // namespace platform
