#pragma once
// The player's store on disk: one SQLite file in WAL mode, one transaction per Save().
// At open the file's integrity is checked; a damaged file is moved aside as
// "<name>.corrupt-<time>" (logged) and a fresh store starts, so the game always starts.
#include <filesystem>
#include <memory>

#include "engine/storage/preferences_store.h"

struct sqlite3;

namespace eng {

class SqlitePreferencesStore final : public PreferencesStore {
 public:
  // Never fails: when even a fresh file cannot be made, the store lives in memory (logged).
  static std::unique_ptr<PreferencesStore> Open(const std::filesystem::path& file);
  ~SqlitePreferencesStore() override;
  bool Save() override;
  const std::filesystem::path& file() const { return file_; }

 private:
  SqlitePreferencesStore(sqlite3* db, std::filesystem::path file) : db_(db), file_(std::move(file)) {}
  bool LoadAll();
  sqlite3* db_;
  std::filesystem::path file_;
};

}  // namespace eng
