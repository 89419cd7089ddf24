// The run report: one JSON object that says what a player would see and what the store holds,
// so that scripts can check a run and find things to click or aim at.
#include "engine/base/log.h"
#include "engine/render/camera.h"
#include "engine/scene/engine.h"

namespace eng {

namespace {
// Integers stay JSON numbers; any other entry must hold a string, since std::get throws on a
// different alternative.
nlohmann::json StoreSection(PreferencesStore& store) {
  nlohmann::json out = nlohmann::json::object();
  for (const auto& [k, v] : store.entries()) {
    if (auto* i = std::get_if<int32_t>(&v)) out[k] = *i;
    else out[k] = std::get<std::string>(v);
  }
  return out;
}

nlohmann::json ObjectsSection(World& world, ProjectSettings& project) {
  nlohmann::json out = nlohmann::json::array();
  for (const auto& o : world.objects()) {
    // Destroyed objects can still be in the list until the frame ends; without this check the
    // report would show things that are already gone.
    if (o->IsDestroyed()) continue;
    Vec3 p = o->transform().position();
    out.push_back({{"name", o->name()},
                   {"tag", o->tag()},
                   {"layer", std::string(project.LayerName(o->layer()))},
                   {"active", o->activeInHierarchy()},
                   {"position", {p.x, p.y}}});
  }
  return out;
}

nlohmann::json CameraSection() {
  Camera* c = Camera::main();
  // nullptr converts to JSON null, so the "camera" key is present even without a main camera.
  if (!c) return nullptr;
  Vec3 p = c->transform().position();
  return {{"position", {p.x, p.y}}, {"orthographicSize", c->orthographicSize}};
}
}  // namespace

nlohmann::json Engine::BuildReport() {
  nlohmann::json r = nlohmann::json::object();
  r["activeScene"] = scenes_.ActiveSceneName();
  r["gameState"] = nullptr;
  r["frame"] = time_.frameCount;
  r["time"] = time_.time;
  r["realtime"] = time_.realtime;
  r["playTime"] = time_.playTime;
  r["fps"] = frameRate_.Report();
  r["store"] = StoreSection(*prefs_);
  nlohmann::json log = nlohmann::json::array();
  for (const auto& l : Log::Lines()) log.push_back(l.text);
  r["log"] = log;
  r["analytics"] = nlohmann::json::array();
  r["notifications"] = nlohmann::json::object();
  r["objects"] = ObjectsSection(*world_, project_);
  r["texts"] = nlohmann::json::array();
  r["ui"] = nlohmann::json::array();
  r["camera"] = CameraSection();
  // Runs last so that a registered section replaces the placeholder under the same key:
  // "gameState" stays null, and "texts" and "ui" stay empty lists, unless a section supplies them.
  // The keys filled in above can be replaced the same way.
  for (auto& [key, fn] : reportSections_) r[key] = fn();
  return r;
}

}  // namespace eng
