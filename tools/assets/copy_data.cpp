#include "tools/assets/copy_data.h"

#include "engine/base/log.h"
#include "tools/assets/file_util.h"

namespace tools {

namespace fs = std::filesystem;

// Data files are small, so their bytes are compared rather than their times: an edit made in
// the same clock tick as the last copy, a file restored by git or an editor that keeps the old
// time would all look up to date by time and leave a stale scene in the build.
bool SameContents(const fs::path& input, const fs::path& output) {
  std::error_code ec;
  if (!fs::exists(output, ec) || fs::file_size(output, ec) != fs::file_size(input, ec) || ec) return false;
  auto a = ReadFileBytes(input);
  auto b = ReadFileBytes(output);
  return a && b && *a == *b;
}

namespace {
const char* const kDataDirs[] = {"scenes", "templates", "tables", "localization", "solutions"};

int CopyOne(const fs::path& from, const fs::path& to) {
  if (SameContents(from, to)) return 0;
  std::error_code ec;
  fs::create_directories(to.parent_path(), ec);
  fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
  if (ec) {
    eng::Log::Error("cannot copy ", from.string(), " to ", to.string(), ": ", ec.message());
    return 0;
  }
  return 1;
}
}  // namespace

int CopyDataFiles(const fs::path& source, const fs::path& out) {
  int copied = 0;
  std::error_code ec;
  // Top-level settings: project.json, fonts.json, mixer.json, settings.json, ...
  for (const auto& e : fs::directory_iterator(source, ec)) {
    if (e.is_regular_file() && (e.path().extension() == ".json" || e.path().extension() == ".xml"))
      copied += CopyOne(e.path(), out / e.path().filename());
  }
  for (const char* dir : kDataDirs) {
    fs::path d = source / dir;
    if (!fs::is_directory(d, ec)) continue;
    for (const auto& e : fs::recursive_directory_iterator(d, ec)) {
      if (!e.is_regular_file()) continue;
      copied += CopyOne(e.path(), out / fs::relative(e.path(), source));
    }
  }
  return copied;
}

}  // namespace tools
