#include "engine/storage/sqlite_preferences_store.h"

#include <sqlite3.h>

#include <cerrno>
#include <chrono>
#include <string>

#include "engine/base/log.h"

namespace eng {

namespace fs = std::filesystem;

namespace {

using Values = std::map<std::string, PreferencesStore::Value, std::less<>>;

// What went wrong with the file, as far as the store's choices go.
enum class Fault { Damaged, Busy, ReadOnly, Failing };

struct Failure {
  Fault fault = Fault::Failing;
  std::string why;
};

Failure Classify(sqlite3* db, int rc) {
  Failure f;
  f.why = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  switch (rc & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: f.fault = Fault::Damaged; return f;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: f.fault = Fault::Busy; return f;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH: f.fault = Fault::ReadOnly; return f;
    default: break;
  }
  // "unable to open" and "disk I/O error" say little: the system's reason tells a read-only
  // folder (no side files can be made) from a full or failing disk.
  int e = db ? sqlite3_system_errno(db) : 0;
  f.fault = (e == EROFS || e == EACCES || e == EPERM) ? Fault::ReadOnly : Fault::Failing;
  return f;
}

// Runs one statement to its end; the first row's first column goes to `first` when asked.
int Run(sqlite3* db, const char* sql, std::string* first = nullptr) {
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
  if (rc != SQLITE_OK) return rc;
  bool firstRow = true;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    if (first && firstRow) {
      const unsigned char* text = sqlite3_column_text(st, 0);
      *first = text ? reinterpret_cast<const char*>(text) : "";
    }
    firstRow = false;
  }
  sqlite3_finalize(st);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int ReadAll(sqlite3* db, Values& out) {
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(db, "SELECT key, ival, sval FROM prefs;", -1, &st, nullptr);
  if (rc != SQLITE_OK) return rc;
  out.clear();
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    const unsigned char* keyText = sqlite3_column_text(st, 0);
    if (!keyText) continue;
    std::string key = reinterpret_cast<const char*>(keyText);
    if (sqlite3_column_type(st, 2) != SQLITE_NULL) {
      out[key] = std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)),
                             static_cast<size_t>(sqlite3_column_bytes(st, 2)));
    } else {
      int64_t v = sqlite3_column_int64(st, 1);
      if (v < INT32_MIN || v > INT32_MAX) {
        Log::Warn("preferences store: \"", key, "\" holds ", v, ", which is not a 32-bit number; it reads as missing");
        continue;
      }
      out[key] = static_cast<int32_t>(v);
    }
  }
  sqlite3_finalize(st);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Opens the file for writing, checked; null with the reason when it cannot be.
sqlite3* OpenWritable(const fs::path& file, int busyTimeoutMs, Failure& failure) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  auto fail = [&](Failure f) {
    failure = std::move(f);
    sqlite3_close(db);
    return nullptr;
  };
  if (rc != SQLITE_OK) return fail(Classify(db, rc));
  // SQLite quietly opens a file it may not write for reading only.
  if (sqlite3_db_readonly(db, "main") == 1) return fail({Fault::ReadOnly, "the file is read-only"});
  sqlite3_busy_timeout(db, busyTimeoutMs);
  std::string mode;
  if ((rc = Run(db, "PRAGMA journal_mode=WAL;", &mode)) != SQLITE_OK) return fail(Classify(db, rc));
  if (mode != "wal") return fail({Fault::Failing, "cannot use a write-ahead log (journal mode " + mode + ")"});
  // FULL synchronous in WAL mode: a commit that returned is on the disk.
  if ((rc = Run(db, "PRAGMA synchronous=FULL;")) != SQLITE_OK) return fail(Classify(db, rc));
  std::string verdict;
  if ((rc = Run(db, "PRAGMA integrity_check;", &verdict)) != SQLITE_OK) return fail(Classify(db, rc));
  if (verdict != "ok") return fail({Fault::Damaged, "the integrity check failed: " + verdict.substr(0, 200)});
  rc = Run(db, "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, ival INTEGER, sval TEXT);");
  if (rc != SQLITE_OK) return fail(Classify(db, rc));
  return db;
}

// "file:" form of a path, for URI parameters.
std::string FileUri(const fs::path& file) {
  std::string uri = "file:";
  static const char* hex = "0123456789ABCDEF";
  std::error_code ec;
  fs::path whole = fs::absolute(file, ec);
  for (unsigned char c : (ec ? file : whole).string()) {
    if (c == '%' || c == '?' || c == '#' || c < 0x21 || c >= 0x7f) {
      uri += '%';
      uri += hex[c >> 4];
      uri += hex[c & 15];
    } else {
      uri += static_cast<char>(c);
    }
  }
  return uri;
}

// What can be read of a file that cannot be written: through a normal read-only connection, or,
// when a lock or a read-only folder stops that, straight from the file as it stands.
bool ReadCopy(const fs::path& file, Values& out) {
  for (bool immutable : {false, true}) {
    sqlite3* db = nullptr;
    std::string name = immutable ? FileUri(file) + "?immutable=1" : file.string();
    int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | (immutable ? SQLITE_OPEN_URI : 0);
    bool ok = sqlite3_open_v2(name.c_str(), &db, flags, nullptr) == SQLITE_OK && ReadAll(db, out) == SQLITE_OK;
    sqlite3_close(db);
    if (ok) return true;
  }
  out.clear();
  return false;
}

void MoveAside(const fs::path& file, const std::string& why) {
  auto stamp = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  fs::path aside = file;
  aside += ".corrupt-" + std::to_string(stamp);
  std::error_code ec;
  fs::rename(file, aside, ec);
  for (const char* suffix : {"-wal", "-shm"}) {
    fs::path side = file;
    side += suffix;
    fs::path sideAside = aside;
    sideAside += suffix;
    std::error_code ec2;
    if (fs::exists(side, ec2)) fs::rename(side, sideAside, ec2);
  }
  if (ec) Log::Error("preferences store: ", file.string(), " is damaged (", why, ") and cannot be moved aside: ", ec.message());
  else Log::Error("preferences store: ", file.string(), " was damaged (", why, "); it was moved to ", aside.string(), " and a fresh store started");
}

}  // namespace

std::unique_ptr<SqlitePreferencesStore> SqlitePreferencesStore::Open(const fs::path& file, SqliteStoreOptions options) {
  std::error_code ec;
  if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
  auto store = std::unique_ptr<SqlitePreferencesStore>(new SqlitePreferencesStore(file, options));

  Failure failure;
  for (int attempt = 0; attempt < 2; ++attempt) {
    sqlite3* db = OpenWritable(file, options.busyTimeoutMs, failure);
    if (db) {
      int rc = ReadAll(db, store->values_);
      if (rc == SQLITE_OK) {
        store->db_ = db;
        return store;
      }
      failure = Classify(db, rc);
      sqlite3_close(db);
    }
    // Only damage that SQLite itself reports costs the player the file; and only once.
    if (failure.fault != Fault::Damaged || attempt > 0 || !fs::exists(file, ec)) break;
    MoveAside(file, failure.why);
  }

  // The file stays as it is; the run goes on with what it holds.
  bool exists = fs::exists(file, ec);
  bool read = !exists || ReadCopy(file, store->values_);
  const std::string name = file.string();
  if (failure.fault == Fault::Busy) {
    store->access_ = Access::ReadOnly;
    Log::Warn("preferences store: ", name, " is held by another program (", failure.why,
              "); this run shows the progress it could read and does not save");
  } else if (failure.fault == Fault::ReadOnly) {
    store->access_ = Access::ReadOnly;
    Log::Warn("preferences store: ", name, " cannot be written (", failure.why,
              "); progress is shown but this run does not save");
  } else if (!read) {
    // Saving on top of a store that could not be read would overwrite it with a first start.
    store->access_ = Access::ReadOnly;
    Log::Error("preferences store: ", name, " cannot be opened or read (", failure.why,
               "); the file is kept and this run does not save");
  } else {
    store->access_ = Access::Retrying;
    Log::Error("preferences store: cannot open ", name, " for writing (", failure.why,
               "); the progress read from it is kept and each save tries again");
  }
  return store;
}

SqlitePreferencesStore::~SqlitePreferencesStore() {
  if (db_) sqlite3_close(db_);
}

void SqlitePreferencesStore::ReportSaveFailure(const std::string& why) {
  // A full disk fails every save until there is room again: one line for the whole run of failures.
  if (!failing_) Log::Error("preferences store: the save failed (", why, "); the changes are kept and go with the next save");
  failing_ = true;
}

bool SqlitePreferencesStore::Save() {
  if (!dirty_) return true;
  if (access_ == Access::ReadOnly) return false;
  if (access_ == Access::Retrying) {
    Failure failure;
    db_ = OpenWritable(file_, options_.busyTimeoutMs, failure);
    if (!db_) {
      ReportSaveFailure("cannot open " + file_.string() + ": " + failure.why);
      return false;
    }
    access_ = Access::Writable;
  }
  if (!WritePending()) return false;
  if (failing_) Log::Info("preferences store: saved again");
  failing_ = false;
  return true;
}

bool SqlitePreferencesStore::WritePending() {
  int rc = Run(db_, "BEGIN IMMEDIATE;");
  if (rc != SQLITE_OK) {
    ReportSaveFailure(sqlite3_errmsg(db_));
    return false;
  }
  if (clearAll_) rc = Run(db_, "DELETE FROM prefs;");
  sqlite3_stmt* put = nullptr;
  sqlite3_stmt* del = nullptr;
  if (rc == SQLITE_OK)
    rc = sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO prefs (key, ival, sval) VALUES (?1, ?2, ?3);", -1, &put, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_prepare_v2(db_, "DELETE FROM prefs WHERE key = ?1;", -1, &del, nullptr);
  for (auto it = pending_.begin(); rc == SQLITE_OK && it != pending_.end(); ++it) {
    const auto& [key, value] = *it;
    sqlite3_stmt* st = value ? put : del;
    sqlite3_reset(st);
    sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (value) {
      if (auto* i = std::get_if<int32_t>(&*value)) {
        sqlite3_bind_int64(st, 2, *i);
        sqlite3_bind_null(st, 3);
      } else {
        const std::string& s = std::get<std::string>(*value);
        sqlite3_bind_null(st, 2);
        sqlite3_bind_text(st, 3, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
      }
    }
    rc = sqlite3_step(st);
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
  }
  sqlite3_finalize(put);
  sqlite3_finalize(del);
  if (rc == SQLITE_OK) rc = Run(db_, "COMMIT;");
  if (rc == SQLITE_OK) {
    pending_.clear();
    clearAll_ = false;
    dirty_ = false;
    return true;
  }
  std::string why = sqlite3_errmsg(db_);
  // A failed write may already have ended the transaction; a rollback then has nothing to do.
  if (!sqlite3_get_autocommit(db_)) Run(db_, "ROLLBACK;");
  ReportSaveFailure(why);
  return false;
}

}  // namespace eng
