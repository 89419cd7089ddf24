/*
 * Remembers the recipe, input hashes and outputs of each build step's last run, so that unchanged
 * steps can be skipped. Load fills the entries, IsFresh and Record mark the keys this build wants,
 * and RemoveStale and Save go by those marks, so both come after the steps. Methods that touch the
 * entries lock one mutex, which lets parallel steps share them.
 */
#include "tools/assets/manifest.h"

#include <nlohmann/json.hpp>

#include "tools/assets/file_util.h"

namespace tools {

namespace fs = std::filesystem;

BuildManifest::BuildManifest(fs::path outDir) : outDir_(std::move(outDir)) {}

void BuildManifest::Load() {
  std::lock_guard lock(mutex_);
  entries_.clear();
  auto text = ReadFileBytes(outDir_ / kFileName);
  if (!text) return;
  // Exceptions are off, so broken text gives a value that is no object: the entries stay empty and
  // the steps run again.
  auto j = nlohmann::json::parse(*text, nullptr, false);
  if (!j.is_object() || !j.contains("entries") || !j["entries"].is_object()) return;
  for (auto it = j["entries"].begin(); it != j["entries"].end(); ++it) {
    const auto& e = it.value();
    if (!e.is_object()) continue;
    ManifestEntry entry;
    entry.recipe = e.value("recipe", "");
    if (e.contains("inputs") && e["inputs"].is_object())
      for (auto in = e["inputs"].begin(); in != e["inputs"].end(); ++in)
        if (in.value().is_string()) entry.inputs[in.key()] = in.value().get<std::string>();
    if (e.contains("outputs") && e["outputs"].is_array())
      for (const auto& o : e["outputs"])
        if (o.is_string()) entry.outputs.push_back(o.get<std::string>());
    entries_[it.key()] = std::move(entry);
  }
}

bool BuildManifest::Save(std::string* error) const {
  std::lock_guard lock(mutex_);
  nlohmann::json entries = nlohmann::json::object();
  for (const auto& [key, e] : entries_) {
    if (!wanted_.count(key)) continue;
    entries[key] = {{"recipe", e.recipe}, {"inputs", e.inputs}, {"outputs", e.outputs}};
  }
  nlohmann::json j = {{"entries", entries}};
  std::string text = j.dump(1) + "\n";
  std::string failure;
  WriteFileIfChanged(outDir_ / kFileName, text, &failure);
  if (failure.empty()) return true;
  if (error) *error = failure;
  return false;
}

bool BuildManifest::IsFresh(const std::string& key, const ManifestEntry& wanted) {
  std::lock_guard lock(mutex_);
  // Marked before any early return, so a step that has to run again still keeps its outputs from
  // RemoveStale.
  wanted_.insert(key);
  auto it = entries_.find(key);
  if (it == entries_.end()) return false;
  const ManifestEntry& had = it->second;
  // The input maps must match whole: a source added or gone counts like a changed hash.
  if (had.recipe != wanted.recipe || had.inputs != wanted.inputs) return false;
  std::error_code ec;
  for (const auto& out : had.outputs)
    if (!fs::exists(outDir_ / out, ec)) return false;
  return true;
}

void BuildManifest::Record(const std::string& key, ManifestEntry entry) {
  std::lock_guard lock(mutex_);
  wanted_.insert(key);
  entries_[key] = std::move(entry);
}

void BuildManifest::Forget(const std::string& key) {
  std::lock_guard lock(mutex_);
  // The step's files stay on disk but are no longer tracked, and a key already marked as wanted
  // stays so.
  entries_.erase(key);
}

std::vector<std::string> BuildManifest::RemoveStale() {
  std::lock_guard lock(mutex_);
  std::set<std::string> keep;
  // A path can pass from a dropped step to a wanted one; the file must then survive the removal of
  // the old entry.
  for (const auto& [key, e] : entries_)
    if (wanted_.count(key)) keep.insert(e.outputs.begin(), e.outputs.end());
  std::vector<std::string> removed;
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (wanted_.count(it->first)) {
      ++it;
      continue;
    }
    for (const auto& out : it->second.outputs) {
      if (keep.count(out)) continue;
      std::error_code ec;
      if (fs::remove(outDir_ / out, ec)) removed.push_back(out);
    }
    it = entries_.erase(it);
  }
  return removed;
}

}  // namespace tools
