/*
 * Turns resource names into files under the content root and keeps loaded assets for reuse. A name
 * passes a check of its text, then, if the file exists, a check of where links really lead; text
 * and JSON loading both go through that path. JSON documents share one cache with the assets
 * stored by Cached, which also lists those with background work.
 */
#include "engine/resources/resources.h"

#include "engine/base/bounded_file.h"
#include "engine/base/log.h"

namespace eng {

namespace fs = std::filesystem;

void Resources::SetRoot(const fs::path& root) {
  root_ = root;
  std::error_code ec;
  // Links in the root itself are resolved too, since Resolve compares it with fully resolved file
  // paths.
  canonicalRoot_ = fs::weakly_canonical(root, ec);
  if (ec) canonicalRoot_ = root;
  // Cached assets belong to the old root; holders keep theirs alive through their own pointers.
  cache_.clear();
  working_.clear();
}

bool Resources::IsSafeName(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos ||
      name.find('\0') != std::string_view::npos)
    return false;
  size_t start = 0;
  // The bound includes the end of the name so that a trailing slash is refused: for "a/" start
  // becomes 2, equal to the size, and the part there is empty.
  while (start <= name.size()) {
    size_t slash = name.find('/', start);
    std::string_view part = name.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (part.empty() || part == "." || part == "..") return false;
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return true;
}

std::optional<fs::path> Resources::Resolve(std::string_view name) const {
  if (!IsSafeName(name)) {
    Log::Warn("refused resource name \"", name, "\": it must be a relative path inside the content folder");
    return std::nullopt;
  }
  fs::path p = root_ / fs::path(std::string(name));
  std::error_code ec;
  if (fs::exists(p, ec)) {
    // A link inside the tree may still point outside it.
    fs::path real = fs::canonical(p, ec);
    if (ec) return std::nullopt;
    // With root /c, a file /c/a gives "a", while /d/x gives "../d/x" and is refused.
    auto rel = real.lexically_relative(canonicalRoot_);
    if (rel.empty() || *rel.begin() == "..") {
      Log::Warn("refused resource \"", name, "\": it leads outside the content folder");
      return std::nullopt;
    }
  }
  return p;
}

bool Resources::Exists(std::string_view name) const {
  auto p = Resolve(name);
  std::error_code ec;
  return p && fs::is_regular_file(*p, ec);
}

std::optional<std::string> Resources::LoadText(std::string_view name) const {
  auto p = Resolve(name);
  if (!p) return std::nullopt;
  // The content folder is whatever --content names: its texts are read as any file from outside.
  bool table = name.starts_with("tables/") || name.starts_with("localization/");
  BoundedRead read = ReadRegularFile(*p, table ? kTableFileLimit : kSceneFileLimit);
  // A missing file is not logged here; other read failures are.
  if (!read.bytes && !read.missing) Log::Error(std::string(name), ": ", read.problem);
  return std::move(read.bytes);
}

std::shared_ptr<const nlohmann::json> Resources::LoadJson(std::string_view name, std::string* error) {
  // Entries are stored without their type, so a key must always stand for one type; the prefix
  // marks JSON documents.
  std::string key = "json:" + std::string(name);
  if (auto it = cache_.find(key); it != cache_.end()) return std::static_pointer_cast<const nlohmann::json>(it->second);
  auto text = LoadText(name);
  if (!text) {
    if (error) *error = std::string(name) + ": file not found";
    return nullptr;
  }
  try {
    auto doc = std::make_shared<const nlohmann::json>(nlohmann::json::parse(*text));
    // Only a successful parse is cached, so a failed one is tried again on the next call.
    cache_[key] = std::const_pointer_cast<nlohmann::json>(doc);
    return doc;
  } catch (const nlohmann::json::parse_error& e) {
    if (error) *error = std::string(name) + ": " + e.what();
    return nullptr;
  }
}

size_t Resources::UnloadUnused() {
  size_t n = 0;
  for (auto it = cache_.begin(); it != cache_.end();) {
    // A count of one is the cache's own pointer; the weak pointers in working_ do not count.
    if (it->second.use_count() == 1) {
      it = cache_.erase(it);
      ++n;
    } else {
      ++it;
    }
  }
  return n;
}

void Resources::FinishBackgroundWork() {
  std::erase_if(working_, [](const std::weak_ptr<BackgroundWork>& w) {
    // The locked pointer keeps the asset alive during the wait. Live assets stay listed and
    // expired entries are dropped.
    auto work = w.lock();
    if (work) work->FinishBackgroundWork();
    return !work;
  });
}

}  // namespace eng
