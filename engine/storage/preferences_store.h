#pragma once
// The durable key-value store of the player's progress and settings. Reads come from memory;
// writes are buffered until Save(), which commits them all at once: a crash loses only what was
// written since the last save, never a save.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace eng {

class PreferencesStore {
 public:
  using Value = std::variant<int32_t, std::string>;
  virtual ~PreferencesStore() = default;

  int32_t GetInt(std::string_view key, int32_t fallback = 0) const;
  std::string GetString(std::string_view key, std::string_view fallback = {}) const;
  bool HasKey(std::string_view key) const;
  void SetInt(std::string_view key, int32_t value);
  void SetString(std::string_view key, std::string_view value);
  void DeleteKey(std::string_view key);
  void DeleteAll();
  // Commits every change since the last save. False (and a log line) if the commit failed; the
  // changes stay pending and go with the next save.
  virtual bool Save() = 0;
  // The last save of a run: it waits for a store another program holds as long as a first save
  // would, however often saves have found it held before.
  virtual bool SaveWaiting() { return Save(); }

  // Every key with its value, in key order (reports, tools).
  const std::map<std::string, Value, std::less<>>& entries() const { return values_; }
  bool dirty() const { return dirty_; }

 protected:
  std::map<std::string, Value, std::less<>> values_;
  bool dirty_ = false;
  bool clearAll_ = false;  // DeleteAll since the last save
  std::map<std::string, std::optional<Value>, std::less<>> pending_;  // nullopt: deleted
};

// Lives in memory only: tests, and runs that must not touch the player's files.
class MemoryPreferencesStore final : public PreferencesStore {
 public:
  bool Save() override;
  int saveCount() const { return saves_; }

 private:
  int saves_ = 0;
};

}  // namespace eng
