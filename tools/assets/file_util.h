#pragma once
// Small file helpers for the content build: whole-file reads, writes that leave an unchanged
// file (and its time stamp) alone, and content hashes.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

std::optional<std::string> ReadFileBytes(const std::filesystem::path& path);

// Writes through a temporary file and a rename, so a reader never sees half a file. Returns
// false (and fills `error`) on failure.
bool WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes, std::string* error = nullptr);

// Writes only when the file does not already hold exactly these bytes. Returns true when it
// wrote; `error` is set when writing failed.
bool WriteFileIfChanged(const std::filesystem::path& path, std::string_view bytes, std::string* error = nullptr);

// A 64-bit FNV-1a hash as 16 hex digits: enough to notice that a source changed.
std::string HashBytes(std::string_view bytes);
std::uint64_t Hash64(std::string_view bytes, std::uint64_t seed = 1469598103934665603ull);
// The hash of a file's bytes, or "" when it cannot be read.
std::string HashFile(const std::filesystem::path& path);

// The regular files of `dir` (not below it) whose names end in `extension` (".json"), sorted; none
// when `dir` is not a folder.
std::vector<std::filesystem::path> FilesIn(const std::filesystem::path& dir, std::string_view extension);

// `path` relative to `base` with "/" separators ("art/lamp/lamp.svg").
std::string RelativeName(const std::filesystem::path& path, const std::filesystem::path& base);

}  // namespace tools
