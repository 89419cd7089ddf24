/*
 * Checks a player's store in stages, gathering one line for each fault. The file is first examined
 * by SQLite itself through a read-only handle, and only then opened with the game's own store
 * class. The stored values are compared with the save dictionary's text, and last with an earlier
 * dump. A missing file, a failed integrity check or a missing dictionary text ends the check
 * early, because the later stages need what is absent.
 */
#include "tools/prefs/prefs_check.h"

#include <sqlite3.h>

#include "engine/storage/sqlite_preferences_store.h"
#include "game/core/constants.h"
#include "game/progress/cloud_keys.h"
#include "game/progress/dictionary_gaps.h"
#include "game/progress/save_dictionary.h"

namespace tools {

namespace fs = std::filesystem;

namespace {

// SQLite's own verdict on the file, read without writing anything ("" when whole).
std::string IntegrityProblem(const fs::path& file) {
  sqlite3* db = nullptr;
  std::string problem;
  // A failed open can still leave a handle that carries the error message; it is null only when
  // SQLite could not allocate one.
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    problem = std::string("SQLite cannot open it: ") + (db ? sqlite3_errmsg(db) : "out of memory");
  } else {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) != SQLITE_OK) {
      problem = std::string("SQLite cannot check it: ") + sqlite3_errmsg(db);
    } else {
      // A whole file gives a single row reading "ok". For a damaged one only the first row is
      // taken, and when no row comes the connection's error message stands in as the verdict.
      int rc = sqlite3_step(st);
      const unsigned char* text = rc == SQLITE_ROW ? sqlite3_column_text(st, 0) : nullptr;
      std::string verdict = text ? reinterpret_cast<const char*>(text) : sqlite3_errmsg(db);
      if (verdict != "ok") problem = "SQLite's integrity check says: " + verdict;
    }
    // The statement has to go before the connection, since sqlite3_close refuses while one is
    // open. Finalizing a null statement does nothing, so the failed prepare can share this path.
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return problem;
}

// Values that only ever rise: progress, and the flags that are set once.
bool NeverGoesDown(const std::string& key) { return game::SyncedKeyRange(key) && !game::IsCloudSettingKey(key); }

}  // namespace

std::vector<std::string> CheckStore(const fs::path& dataDir, const nlohmann::json& notBelow) {
  std::vector<std::string> faults;
  const fs::path file = dataDir / "prefs.sqlite";
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return {"no player store in " + dataDir.string()};
  // If the folder cannot be opened, the error code makes this an end iterator and the loop does
  // not run.
  for (const auto& entry : fs::directory_iterator(dataDir, ec))
    if (entry.path().filename().string().find(".corrupt-") != std::string::npos)
      faults.push_back("a store was moved aside: " + entry.path().filename().string());
  if (std::string problem = IntegrityProblem(file); !problem.empty()) {
    faults.push_back(problem);
    return faults;
  }

  auto store = eng::SqlitePreferencesStore::Open(file);
  if (store->access() != eng::SqlitePreferencesStore::Access::Writable) faults.push_back("the game could not write the store");
  const auto& entries = store->entries();
  auto text = entries.find(game::Constants::ICLOUD_SAVES_KEY);
  if (text == entries.end() || !std::holds_alternative<std::string>(text->second)) {
    faults.push_back("the save dictionary's text is not stored");
    return faults;
  }
  std::vector<game::SaveDictionaryProblem> problems;
  game::SaveDictionary dictionary = game::DecodeSaveDictionary(std::get<std::string>(text->second), &problems);
  for (const auto& p : problems) faults.push_back("the save dictionary holds a bad piece \"" + p.piece + "\": " + p.reason);
  // A gap is either a value the dictionary lacks or one it holds with a different number; gap.held
  // tells the two apart.
  for (const auto& gap : game::FindDictionaryGaps(entries, dictionary))
    faults.push_back(gap.key + " = " + std::to_string(gap.stored) + " is stored but the save dictionary " +
                     (gap.held ? "holds " + std::to_string(*gap.held) : std::string("lacks it")));

  if (notBelow.is_object()) {
    for (const auto& [key, before] : notBelow.items()) {
      // Text values, cloud settings and keys that are not synchronised may change freely, so they
      // are skipped.
      if (!before.is_number_integer() || !NeverGoesDown(key)) continue;
      auto now = entries.find(key);
      // A key that now holds text gives null here as well, and is reported as gone.
      const int32_t* value = now == entries.end() ? nullptr : std::get_if<int32_t>(&now->second);
      if (!value) faults.push_back(key + " was " + before.dump() + " and is gone");
      else if (*value < before.get<int64_t>()) faults.push_back(key + " went down from " + before.dump() + " to " + std::to_string(*value));
    }
  }
  return faults;
}

}  // namespace tools
