/*
 * Queues scene loads and carries them out one by one. The public load calls only append a Request;
 * ProcessPending drains the queue, and Perform, which LoadNow calls directly, does the work.
 * Perform reads, parses and builds the new scene before it touches the active one, so a failed
 * step returns with the current scene intact. A caller holding an AsyncLoad shares it with the
 * request and sees the outcome there.
 */
#include "engine/scene/scene_manager.h"

#include "engine/base/bounded_file.h"
#include "engine/base/log.h"
#include "engine/scene/engine.h"
#include "engine/scene/scene_loader.h"
#include "engine/scene/world.h"

namespace eng {

void SceneManager::LoadScene(const std::string& name) { pending_.push_back({name, std::nullopt, nullptr}); }

void SceneManager::LoadScene(int buildIndex) {
  auto name = Engine::Get().project().SceneAt(buildIndex);
  if (!name) {
    Log::Error("there is no scene with build index ", buildIndex);
    return;
  }
  LoadScene(*name);
}

std::shared_ptr<AsyncLoad> SceneManager::LoadSceneAsync(const std::string& name) {
  auto op = std::make_shared<AsyncLoad>();
  op->sceneName = name;
  pending_.push_back({name, std::nullopt, op});
  return op;
}

std::shared_ptr<AsyncLoad> SceneManager::LoadSceneFile(const std::filesystem::path& file) {
  auto op = std::make_shared<AsyncLoad>();
  op->sceneName = file.stem().string();
  pending_.push_back({op->sceneName, file, op});
  return op;
}

bool SceneManager::ProcessPending() {
  if (pending_.empty()) return false;
  // Loads asked for while these run (by an Awake of the new scene) wait for the next frame.
  auto batch = std::move(pending_);
  // A moved-from vector has no guaranteed content, so it is emptied explicitly before Perform runs
  // callbacks that may queue more.
  pending_.clear();
  bool changed = false;
  // Perform stands left of the || so that it runs even when changed is already true; swapped, the
  // first success would skip the remaining loads.
  for (const auto& r : batch) changed = Perform(r) || changed;
  return changed;
}

bool SceneManager::LoadNow(const std::string& name) { return Perform({name, std::nullopt, nullptr}); }

bool SceneManager::Perform(const Request& r) {
  Engine& e = Engine::Get();
  auto finish = [&](bool ok) {
    if (r.op) {
      r.op->isDone = true;
      r.op->failed = !ok;
    }
    return ok;
  };
  std::string fileLabel;
  std::shared_ptr<const nlohmann::json> doc;
  if (r.file) {
    fileLabel = r.file->string();
    BoundedRead read = ReadRegularFile(*r.file, kSceneFileLimit);
    if (!read.bytes) {
      Log::Error("scene file ", read.missing ? fileLabel + ": no such file" : read.problem);
      return finish(false);
    }
    try {
      doc = std::make_shared<const nlohmann::json>(nlohmann::json::parse(*read.bytes));
    } catch (const nlohmann::json::parse_error& err) {
      Log::Error(fileLabel, ": ", err.what());
      return finish(false);
    }
  } else {
    fileLabel = "scenes/" + r.name + ".json";
    if (!Resources::IsSafeName(fileLabel) || !e.resources().Exists(fileLabel)) {
      Log::Error("scene \"", r.name, "\" does not exist");
      return finish(false);
    }
    std::string err;
    doc = e.resources().LoadJson(fileLabel, &err);
    if (!doc) {
      Log::Error(err);
      return finish(false);
    }
  }
  // The id is spent even if Build fails: when the first load takes 2 and fails, the next takes 3.
  SceneId id = nextId_++;
  BuiltScene built;
  try {
    built = SceneLoader::Build(*doc, fileLabel, id);
  } catch (const ContentError& err) {
    Log::Error(err.what());
    return finish(false);
  }
  // The old scene goes first (with its OnDisable and OnDestroy), then the new one wakes.
  SceneId old = activeId_;
  // Switched before the teardown, so an object that an OnDestroy creates at the top level joins
  // the new scene, not the one being destroyed.
  activeId_ = id;
  e.world().DestroyScene(old);
  activeName_ = built.name.empty() ? r.name : built.name;
  e.world().Awaken(built.roots);
  finish(true);
  // A copy, because a listener may add or remove listeners. One removed during this loop is still
  // called this time.
  auto listeners = listeners_;
  for (auto& [lid, fn] : listeners) fn(activeName_);
  return true;
}

int SceneManager::activeBuildIndex() const { return Engine::Get().project().SceneIndex(activeName_); }

int SceneManager::AddLoadedListener(std::function<void(const std::string&)> fn) {
  int id = nextListener_++;
  listeners_.emplace_back(id, std::move(fn));
  return id;
}

void SceneManager::RemoveLoadedListener(int id) {
  std::erase_if(listeners_, [id](const auto& p) { return p.first == id; });
}

}  // namespace eng
