#pragma once
// Reading files that come from outside the content tree (the cloud folder, --scene-file, --input,
// tables): only regular files, never more than a size limit, and never a wait on a FIFO or device.
// A planted FIFO must not hang start-up and a link to /dev/zero must not read until memory runs out.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace eng {

// Whether a symbolic link at the path itself is followed (the folder part always is).
enum class FileLinks { Follow, Refuse };

struct BoundedRead {
  std::optional<std::string> bytes;  // the whole file when it was read
  bool missing = false;              // no file at the path: not a fault for most readers
  std::string problem;               // why it was refused or could not be read ("" when read or missing)
};

// Per-kind limits for files from outside.
inline constexpr size_t kCloudSaveLimit = size_t{1} << 20;     // 1 MiB
inline constexpr size_t kSceneFileLimit = size_t{16} << 20;    // 16 MiB
inline constexpr size_t kInputScriptLimit = size_t{16} << 20;  // 16 MiB
inline constexpr size_t kTableFileLimit = size_t{4} << 20;     // 4 MiB

BoundedRead ReadRegularFile(const std::filesystem::path& path, size_t maxBytes,
                            FileLinks links = FileLinks::Follow);

}  // namespace eng
