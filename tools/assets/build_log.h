#pragma once
// Problems found while building content. Every message names the file and the place; jobs on
// several threads may report at once.
#include <mutex>
#include <string>
#include <vector>

namespace tools {

class BuildLog {
 public:
  void Error(std::string message) {
    std::lock_guard lock(mutex_);
    errors_.push_back(std::move(message));
  }
  void Warn(std::string message) {
    std::lock_guard lock(mutex_);
    warnings_.push_back(std::move(message));
  }
  void Errors(const std::vector<std::string>& messages) {
    for (const auto& m : messages) Error(m);
  }
  std::vector<std::string> errors() const {
    std::lock_guard lock(mutex_);
    return errors_;
  }
  std::vector<std::string> warnings() const {
    std::lock_guard lock(mutex_);
    return warnings_;
  }
  bool ok() const {
    std::lock_guard lock(mutex_);
    return errors_.empty();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> errors_, warnings_;
};

}  // namespace tools
