#pragma once
// What the last content build made from what: for every output group a key ("sound:fuse"), the
// recipe version of the step that made it, the hashes of its inputs and the files it wrote. A
// step whose recipe, inputs and outputs are all as recorded is skipped; an entry no source asks
// for any more has its files removed.
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace tools {

struct ManifestEntry {
  std::string recipe;
  std::map<std::string, std::string> inputs;  // name -> content hash
  std::vector<std::string> outputs;           // relative to the out folder
  bool operator==(const ManifestEntry&) const = default;
};

class BuildManifest {
 public:
  static constexpr const char* kFileName = ".manifest.json";

  explicit BuildManifest(std::filesystem::path outDir);

  // Reads the manifest of the last build; a missing or unreadable one means "nothing built".
  void Load();
  bool Save(std::string* error = nullptr) const;

  // True when `wanted` matches the recorded entry (recipe and inputs) and its outputs exist.
  // Marks the key as still wanted either way.
  bool IsFresh(const std::string& key, const ManifestEntry& wanted);
  // Records what a step just made (and marks the key wanted).
  void Record(const std::string& key, ManifestEntry entry);
  // Forgets an entry so that its step runs again next time (used when a step failed).
  void Forget(const std::string& key);

  // Deletes the outputs of entries that were neither checked nor recorded in this run, unless
  // a wanted entry also lists the same file. Returns the removed names.
  std::vector<std::string> RemoveStale();

  const std::map<std::string, ManifestEntry>& entries() const { return entries_; }

 private:
  std::filesystem::path outDir_;
  mutable std::mutex mutex_;
  std::map<std::string, ManifestEntry> entries_;
  std::set<std::string> wanted_;
};

}  // namespace tools
