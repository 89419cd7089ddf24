#pragma once
// Saved games as files in one folder: "<name>.tcsave", a short text header (format, revision,
// time of the commit, description, size of the data) followed by the data itself:
//
//   TCSAVE 1
//   revision: 3
//   modified: 1718000000000
//   description: Saved game at 2024-06-10 08:13:20
//   size: 58
//
//   <58 bytes of data>
//
// Files are replaced atomically. A file that does not read back whole is damaged; the service
// moves it aside rather than lose it, and starts afresh.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace platform {

struct SavedGameFile {
  uint64_t revision = 0;
  int64_t modifiedUnixMs = 0;
  std::string description;
  std::vector<uint8_t> data;
};

// Encodes and decodes the file form above; decoding fails (with `problem`) on anything else.
std::string EncodeSavedGameFile(const SavedGameFile& file);
bool DecodeSavedGameFile(const std::string& text, SavedGameFile& out, std::string* problem);

class SavedGameFolder {
 public:
  explicit SavedGameFolder(std::filesystem::path folder) : folder_(std::move(folder)) {}
  const std::filesystem::path& folder() const { return folder_; }

  // Only valid names (IsValidSavedGameName) have a file; others are refused by every operation.
  std::filesystem::path FileFor(const std::string& name) const;

  enum class ReadResult { Ok, Missing, Damaged, Failed };
  ReadResult Read(const std::string& name, SavedGameFile& out, std::string* problem) const;
  bool Write(const std::string& name, const SavedGameFile& file, std::string* problem) const;
  // A missing file counts as removed.
  bool Remove(const std::string& name, std::string* problem) const;
  // Moves a damaged file to "<name>.tcsave.damaged-<time>"; returns the new path (empty on failure).
  std::filesystem::path MoveAside(const std::string& name) const;
  // Files that sync tools made beside the saved game when two machines changed it at once
  // ("qbxsave (conflicted copy …).tcsave", "qbxsave.sync-conflict-….tcsave", "qbxsave (1).tcsave").
  std::vector<std::filesystem::path> ConflictCopies(const std::string& name) const;

  static constexpr const char* kExtension = ".tcsave";

 private:
  std::filesystem::path folder_;
};

}  // namespace platform
