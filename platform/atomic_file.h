#pragma once
// Files that are replaced whole or not at all: the new text goes to a temporary file beside the
// target, is flushed to the disk, renamed over the target, and the folder is flushed too. A crash
// at any moment leaves either the previous file or the new one, never a part of either.
#include <filesystem>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Writes `bytes` to `file` (making its folder). On failure returns false, sets `problem`, and
// leaves the previous file as it was.
bool WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes, std::string* problem);

// The whole file, or nothing when it is missing or cannot be read (`problem` says which; empty
// when the file is simply missing). Only regular files of at most `maxBytes` are read: a FIFO or a
// device planted at the name is refused rather than waited for or read without end.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& file, std::string* problem,
                                         size_t maxBytes = size_t{4} << 20);

// Temporary files that a writer killed before its rename left beside `file` (its process is gone).
void RemoveStaleTemporaries(const std::filesystem::path& file);

}  // namespace platform
