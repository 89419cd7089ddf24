/*
 * Reads whole files into memory, replaces files by a rename and turns bytes into short hex hashes.
 * The conditional write reads the old bytes first and goes on to the atomic write only on a
 * difference; file hashes use the same whole-file read. Failures come back as an empty result or
 * an error text.
 */
#include "tools/assets/file_util.h"

#include <algorithm>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace tools {

namespace fs = std::filesystem;

std::optional<std::string> ReadFileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return s.str();
}

bool WriteFileAtomic(const fs::path& path, std::string_view bytes, std::string* error) {
  static std::atomic<unsigned> counter{0};
  std::error_code ec;
  if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
  fs::path tmp = path;
  // Process id plus a counter gives each call its own temporary name, so threads or parallel
  // builds writing the same target do not share one.
  tmp += ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes, so the check below also sees a write that fails only then, such as on a
    // full disk.
    out.close();
    if (!out) {
      if (error) *error = "cannot write " + tmp.string();
      fs::remove(tmp, ec);
      return false;
    }
  }
  fs::rename(tmp, path, ec);
  if (ec) {
    if (error) *error = "cannot replace " + path.string() + ": " + ec.message();
    fs::remove(tmp, ec);
    return false;
  }
  return true;
}

bool WriteFileIfChanged(const fs::path& path, std::string_view bytes, std::string* error) {
  std::error_code ec;
  if (fs::exists(path, ec) && fs::file_size(path, ec) == bytes.size()) {
    auto old = ReadFileBytes(path);
    // False here means unchanged, but a failed write returns false too; callers tell them apart by
    // `error`.
    if (old && *old == bytes) return false;
  }
  return WriteFileAtomic(path, bytes, error);
}

std::uint64_t Hash64(std::string_view bytes, std::uint64_t seed) {
  std::uint64_t h = seed;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

std::string HashBytes(std::string_view bytes) {
  // Sixteen digits and the terminating zero.
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(Hash64(bytes)));
  return buf;
}

std::string HashFile(const fs::path& path) {
  auto bytes = ReadFileBytes(path);
  return bytes ? HashBytes(*bytes) : std::string();
}

std::vector<fs::path> FilesIn(const fs::path& dir, std::string_view extension) {
  std::vector<fs::path> files;
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return files;
  for (const auto& e : fs::directory_iterator(dir, ec))
    if (e.is_regular_file() && e.path().extension() == extension) files.push_back(e.path());
  // Directory order is unspecified; sorting gives callers the same order on each run.
  std::sort(files.begin(), files.end());
  return files;
}

std::string RelativeName(const fs::path& path, const fs::path& base) {
  return fs::path(path).lexically_relative(base).generic_string();
}

}  // namespace tools
