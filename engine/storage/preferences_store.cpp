/*
 * Answers reads from values_ and notes each change twice: there, and in pending_, which holds what
 * the next save has to apply. A key holding the other type reads as the fallback. The in-memory
 * store's Save() just forgets the pending changes and counts itself.
 */
#include "engine/storage/preferences_store.h"

namespace eng {

int32_t PreferencesStore::GetInt(std::string_view key, int32_t fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  if (auto* i = std::get_if<int32_t>(&it->second)) return *i;
  return fallback;
}

std::string PreferencesStore::GetString(std::string_view key, std::string_view fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::string(fallback);
  if (auto* s = std::get_if<std::string>(&it->second)) return *s;
  return std::string(fallback);
}

bool PreferencesStore::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

void PreferencesStore::SetInt(std::string_view key, int32_t value) {
  values_[std::string(key)] = value;
  pending_[std::string(key)] = Value(value);
  dirty_ = true;
}

void PreferencesStore::SetString(std::string_view key, std::string_view value) {
  values_[std::string(key)] = std::string(value);
  pending_[std::string(key)] = Value(std::string(value));
  dirty_ = true;
}

void PreferencesStore::DeleteKey(std::string_view key) {
  values_.erase(std::string(key));
  // Without this entry a save would leave the stored key in place.
  pending_[std::string(key)] = std::nullopt;
  dirty_ = true;
}

void PreferencesStore::DeleteAll() {
  values_.clear();
  // clearAll_ covers the earlier changes; later ones are applied after the clearing.
  pending_.clear();
  clearAll_ = true;
  dirty_ = true;
}

bool MemoryPreferencesStore::Save() {
  pending_.clear();
  clearAll_ = false;
  dirty_ = false;
  ++saves_;
  return true;
}

}  // namespace eng
