#include "engine/storage/sqlite_preferences_store.h"

#include <sqlite3.h>

#include <chrono>
#include <string>

#include "engine/base/log.h"

namespace eng {

namespace fs = std::filesystem;

namespace {

bool Exec(sqlite3* db, const char* sql) {
  char* err = nullptr;
  int rc = sqlite3_exec(db, sql, nullptr, nullptr, &err);
  if (rc != SQLITE_OK) {
    Log::Error("preferences store: ", sql, ": ", err ? err : sqlite3_errstr(rc));
    sqlite3_free(err);
    return false;
  }
  return true;
}

// Opens and checks the file; null when it cannot be opened or is damaged.
sqlite3* OpenChecked(const fs::path& file, std::string& why) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    why = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close(db);
    return nullptr;
  }
  sqlite3_busy_timeout(db, 2000);
  // FULL synchronous in WAL mode: a commit that returned is on the disk.
  if (!Exec(db, "PRAGMA journal_mode=WAL;") || !Exec(db, "PRAGMA synchronous=FULL;")) {
    why = sqlite3_errmsg(db);
    sqlite3_close(db);
    return nullptr;
  }
  sqlite3_stmt* st = nullptr;
  bool ok = sqlite3_prepare_v2(db, "PRAGMA integrity_check;", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW &&
            std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) == "ok";
  sqlite3_finalize(st);
  if (!ok) {
    why = "the integrity check failed";
    sqlite3_close(db);
    return nullptr;
  }
  if (!Exec(db, "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, ival INTEGER, sval TEXT);")) {
    why = sqlite3_errmsg(db);
    sqlite3_close(db);
    return nullptr;
  }
  return db;
}

void MoveAside(const fs::path& file) {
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
  if (ec) Log::Error("preferences store: cannot move the damaged file aside: ", ec.message());
  else Log::Error("preferences store: ", file.string(), " was damaged; it was moved to ", aside.string(), " and a fresh store started");
}

}  // namespace

std::unique_ptr<PreferencesStore> SqlitePreferencesStore::Open(const fs::path& file) {
  std::error_code ec;
  if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
  std::string why;
  sqlite3* db = OpenChecked(file, why);
  if (!db && fs::exists(file, ec)) {
    Log::Warn("preferences store: ", file.string(), ": ", why);
    MoveAside(file);
    db = OpenChecked(file, why);
  }
  if (!db) {
    Log::Error("preferences store: cannot open ", file.string(), " (", why, "); progress of this run will not be kept");
    return std::make_unique<MemoryPreferencesStore>();
  }
  auto store = std::unique_ptr<SqlitePreferencesStore>(new SqlitePreferencesStore(db, file));
  if (!store->LoadAll()) {
    sqlite3_close(db);
    store->db_ = nullptr;
    MoveAside(file);
    db = OpenChecked(file, why);
    if (!db) return std::make_unique<MemoryPreferencesStore>();
    store = std::unique_ptr<SqlitePreferencesStore>(new SqlitePreferencesStore(db, file));
    store->LoadAll();
  }
  return store;
}

SqlitePreferencesStore::~SqlitePreferencesStore() {
  if (db_) sqlite3_close(db_);
}

bool SqlitePreferencesStore::LoadAll() {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db_, "SELECT key, ival, sval FROM prefs;", -1, &st, nullptr) != SQLITE_OK) return false;
  values_.clear();
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    std::string key = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    if (sqlite3_column_type(st, 2) != SQLITE_NULL) {
      values_[key] = std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)),
                                 static_cast<size_t>(sqlite3_column_bytes(st, 2)));
    } else {
      int64_t v = sqlite3_column_int64(st, 1);
      if (v < INT32_MIN || v > INT32_MAX) {
        Log::Warn("preferences store: \"", key, "\" holds ", v, ", which is not a 32-bit number; it reads as missing");
        continue;
      }
      values_[key] = static_cast<int32_t>(v);
    }
  }
  sqlite3_finalize(st);
  return rc == SQLITE_DONE;
}

bool SqlitePreferencesStore::Save() {
  if (!dirty_) return true;
  if (!db_) return false;
  if (!Exec(db_, "BEGIN IMMEDIATE;")) return false;
  bool ok = true;
  if (clearAll_) ok = Exec(db_, "DELETE FROM prefs;");
  sqlite3_stmt* put = nullptr;
  sqlite3_stmt* del = nullptr;
  ok = ok && sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO prefs (key, ival, sval) VALUES (?1, ?2, ?3);", -1, &put, nullptr) == SQLITE_OK;
  ok = ok && sqlite3_prepare_v2(db_, "DELETE FROM prefs WHERE key = ?1;", -1, &del, nullptr) == SQLITE_OK;
  for (auto it = pending_.begin(); ok && it != pending_.end(); ++it) {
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
    ok = sqlite3_step(st) == SQLITE_DONE;
    if (!ok) Log::Error("preferences store: cannot write \"", key, "\": ", sqlite3_errmsg(db_));
  }
  sqlite3_finalize(put);
  sqlite3_finalize(del);
  if (ok && Exec(db_, "COMMIT;")) {
    pending_.clear();
    clearAll_ = false;
    dirty_ = false;
    return true;
  }
  Exec(db_, "ROLLBACK;");
  Log::Error("preferences store: the save failed; the changes will go with the next save");
  return false;
}

}  // namespace eng
