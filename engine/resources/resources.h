#pragma once
// The content root and everything loaded from it. Resource names are relative paths with "/"
// ("scenes/1-1.json"); a name that would leave the root (an absolute path, "..", a link that
// points outside) is refused with a log line. Loaded assets are cached by name; UnloadUnused
// drops the ones nothing else holds any more.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/resources/background_work.h"

namespace eng {

class Resources {
 public:
  void SetRoot(const std::filesystem::path& root);
  const std::filesystem::path& root() const { return root_; }

  // The file for a resource name, or nothing (logged) when the name is unsafe.
  std::optional<std::filesystem::path> Resolve(std::string_view name) const;
  bool Exists(std::string_view name) const;
  std::optional<std::string> LoadText(std::string_view name) const;
  // Parsed JSON, cached. On failure returns null and sets `error` (file and place).
  std::shared_ptr<const nlohmann::json> LoadJson(std::string_view name, std::string* error = nullptr);

  template <class T>
  std::shared_ptr<T> Cached(const std::string& key, const std::function<std::shared_ptr<T>()>& make) {
    auto it = cache_.find(key);
    if (it != cache_.end()) return std::static_pointer_cast<T>(it->second);
    std::shared_ptr<T> made = make();
    if (made) {
      cache_[key] = made;
      if constexpr (std::is_base_of_v<BackgroundWork, T>) working_.push_back(made);
    }
    return made;
  }
  // Waits for every cached asset still loading on a worker thread, so that no thread but the
  // caller's runs (before a fork).
  void FinishBackgroundWork();
  void Forget(const std::string& key) { cache_.erase(key); }
  // Drops cached assets that nothing outside the cache holds. Returns how many went.
  size_t UnloadUnused();
  size_t cachedCount() const { return cache_.size(); }

  // Whether a name is safe to look up at all: relative, no "..", no empty or "." parts.
  static bool IsSafeName(std::string_view name);

 private:
  std::filesystem::path root_;
  std::filesystem::path canonicalRoot_;
  std::unordered_map<std::string, std::shared_ptr<void>> cache_;
  std::vector<std::weak_ptr<BackgroundWork>> working_;
};

}  // namespace eng
