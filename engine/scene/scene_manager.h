#pragma once
// Scenes by name ("scenes/<name>.json") or by build index. A load replaces the current scene at
// the start of the next frame; objects marked to survive loads stay. A load of a scene that does
// not exist, or that has a content error, is logged and the current scene stays.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/scene_object.h"

namespace eng {

// What a background load reports: done once the new scene is in (or the load has failed).
struct AsyncLoad {
  std::string sceneName;
  bool isDone = false;
  bool failed = false;
};

class SceneManager {
 public:
  // Queued; happens at the start of the next frame.
  void LoadScene(const std::string& name);
  void LoadScene(int buildIndex);
  std::shared_ptr<AsyncLoad> LoadSceneAsync(const std::string& name);
  // A scene file outside the content tree (tools, --scene-file): a regular file of at most
  // kSceneFileLimit bytes. The answer tells whether it loaded.
  std::shared_ptr<AsyncLoad> LoadSceneFile(const std::filesystem::path& file);

  // Runs every queued load now (the engine calls it at the frame start). True if a scene changed.
  bool ProcessPending();
  // Loads at once, outside the frame loop (tests and tools). False on failure.
  bool LoadNow(const std::string& name);

  const std::string& ActiveSceneName() const { return activeName_; }
  SceneId activeSceneId() const { return activeId_; }
  int activeBuildIndex() const;
  bool hasPending() const { return !pending_.empty(); }

  // Called after each completed load with the new scene's name.
  int AddLoadedListener(std::function<void(const std::string&)> fn);
  void RemoveLoadedListener(int id);

 private:
  struct Request {
    std::string name;
    std::optional<std::filesystem::path> file;
    std::shared_ptr<AsyncLoad> op;
  };
  bool Perform(const Request& r);

  std::vector<Request> pending_;
  std::string activeName_;
  SceneId activeId_ = 1;
  SceneId nextId_ = 2;
  std::vector<std::pair<int, std::function<void(const std::string&)>>> listeners_;
  int nextListener_ = 1;
};

}  // namespace eng
