#pragma once
// The player's store on disk: one SQLite file in WAL mode, one transaction per Save().
//
// The file is moved aside (as "<name>.corrupt-<time>", logged) and a fresh store started only
// when SQLite reports it damaged: a corrupt page, a file that is no database, a failed integrity
// check. Every other trouble keeps the file and the progress it holds:
// - another program holds the store: it is waited for a few seconds, then the run shows what it
//   could read and never writes the file;
// - the file or its folder is read-only: the progress is read and shown, nothing is saved;
// - the disk is full or fails: what was read stays in memory and every save tries again.
#include <filesystem>
#include <memory>

#include "engine/storage/preferences_store.h"

struct sqlite3;

namespace eng {

struct SqliteStoreOptions {
  // How long a store that another program holds is waited for, at the start and at each save.
  int busyTimeoutMs = 3000;
};

class SqlitePreferencesStore final : public PreferencesStore {
 public:
  enum class Access {
    Writable,  // saves go to the file
    Retrying,  // the file could not be opened for writing (disk full, I/O error): each save tries again
    ReadOnly,  // read-only, or held by another program, or unreadable: this run never writes the file
  };

  // Never fails: whatever the file's state, the game starts (with one log line when it is not
  // writable).
  static std::unique_ptr<SqlitePreferencesStore> Open(const std::filesystem::path& file,
                                                      SqliteStoreOptions options = {});
  ~SqlitePreferencesStore() override;
  bool Save() override;
  const std::filesystem::path& file() const { return file_; }
  Access access() const { return access_; }

 private:
  SqlitePreferencesStore(std::filesystem::path file, SqliteStoreOptions options)
      : file_(std::move(file)), options_(options) {}
  bool WritePending();
  void ReportSaveFailure(const std::string& why);

  sqlite3* db_ = nullptr;
  std::filesystem::path file_;
  SqliteStoreOptions options_;
  Access access_ = Access::Writable;
  bool failing_ = false;  // the last save failed: the next failure is not logged again
};

}  // namespace eng
