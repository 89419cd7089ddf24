/*
 * Keeps the project's registered names and translates them to and from indices and bit masks. Load
 * fills a scratch copy from JSON and moves it in only once every key has passed; the lookups then
 * scan the lists in order. A name's position in its list is its number, so reordering the JSON
 * renumbers layers, sorting ranks and scene build indices.
 */
#include "engine/scene/project_settings.h"

#include <algorithm>

namespace eng {

// Load starts from these values too, since it default-constructs its scratch copy. All bits set
// means every layer collides with every layer.
ProjectSettings::ProjectSettings() {
  tags_ = {"Untagged", "MainCamera"};
  layers_[0] = "Default";
  collide_.fill(0xFFFFFFFFu);
  sortingLayers_ = {"Default"};
  scenes_ = {"_init"};
}

std::string ProjectSettings::Load(const nlohmann::json& doc, std::string_view file) {
  auto where = [&](const std::string& key) { return std::string(file) + ": \"" + key + "\": "; };
  if (!doc.is_object()) return std::string(file) + ": expected an object";
  ProjectSettings next;
  // Appends to `out` and drops repeats, keeping the first: ["A", "B", "A"] adds A, then B. A
  // missing key leaves `out` as it was.
  auto readList = [&](const char* key, std::vector<std::string>& out) -> std::string {
    if (!doc.contains(key)) return {};
    const auto& a = doc[key];
    if (!a.is_array()) return where(key) + "expected a list of names";
    for (const auto& n : a) {
      if (!n.is_string()) return where(key) + "expected a list of names";
      if (std::find(out.begin(), out.end(), n.get<std::string>()) == out.end()) out.push_back(n.get<std::string>());
    }
    return {};
  };
  if (auto e = readList("tags", next.tags_); !e.empty()) return e;
  // Tags add to the two built-in ones, while sorting layers and scenes replace their default; it
  // returns only if the list is missing or empty.
  next.sortingLayers_.clear();
  if (auto e = readList("sortingLayers", next.sortingLayers_); !e.empty()) return e;
  if (next.sortingLayers_.empty()) next.sortingLayers_ = {"Default"};
  next.scenes_.clear();
  if (auto e = readList("scenes", next.scenes_); !e.empty()) return e;
  if (next.scenes_.empty()) next.scenes_ = {"_init"};
  if (doc.contains("layers")) {
    const auto& a = doc["layers"];
    if (!a.is_array() || a.size() > kMaxLayers) return where("layers") + "expected a list of at most 32 names";
    for (size_t i = 0; i < a.size(); ++i) {
      if (!a[i].is_string()) return where("layers") + "expected a list of names";
      next.layers_[i] = a[i].get<std::string>();
    }
  }
  // Must follow the layers, whose names are looked up in `next`. Pairing layers 1 and 2 clears bit
  // 2 in row 1 (0xFFFFFFFB) and bit 1 in row 2 (0xFFFFFFFD), which keeps the matrix symmetric.
  if (doc.contains("collisionIgnore")) {
    const auto& a = doc["collisionIgnore"];
    if (!a.is_array()) return where("collisionIgnore") + "expected a list of [layer, layer] pairs";
    for (const auto& pair : a) {
      if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string())
        return where("collisionIgnore") + "expected a list of [layer, layer] pairs";
      int x = next.LayerIndex(pair[0].get<std::string>()), y = next.LayerIndex(pair[1].get<std::string>());
      if (x < 0 || y < 0) return where("collisionIgnore") + "unknown layer in " + pair.dump();
      next.collide_[x] &= ~(1u << y);
      next.collide_[y] &= ~(1u << x);
    }
  }
  *this = std::move(next);
  return {};
}

bool ProjectSettings::HasTag(std::string_view tag) const {
  return std::find(tags_.begin(), tags_.end(), tag) != tags_.end();
}

int ProjectSettings::LayerIndex(std::string_view name) const {
  // Unnamed slots are skipped, so an empty name gives -1 rather than the first free slot.
  for (int i = 0; i < kMaxLayers; ++i)
    if (!layers_[i].empty() && layers_[i] == name) return i;
  return -1;
}

std::string_view ProjectSettings::LayerName(int index) const {
  return index >= 0 && index < kMaxLayers ? std::string_view(layers_[index]) : std::string_view();
}

// Unknown names add no bit and raise no error: layers 0 and 3 plus an unknown name give 9.
uint32_t ProjectSettings::LayerMaskOf(std::initializer_list<std::string_view> names) const {
  uint32_t mask = 0;
  for (auto n : names)
    if (int i = LayerIndex(n); i >= 0) mask |= 1u << i;
  return mask;
}

bool ProjectSettings::LayersCollide(int a, int b) const {
  // The range check also keeps the shift below 32, where it is defined.
  if (a < 0 || b < 0 || a >= kMaxLayers || b >= kMaxLayers) return true;
  return (collide_[a] >> b) & 1u;
}

int ProjectSettings::SortingLayerRank(std::string_view name) const {
  for (size_t i = 0; i < sortingLayers_.size(); ++i)
    if (sortingLayers_[i] == name) return static_cast<int>(i);
  return -1;
}

std::optional<std::string> ProjectSettings::SceneAt(int buildIndex) const {
  if (buildIndex < 0 || buildIndex >= static_cast<int>(scenes_.size())) return std::nullopt;
  return scenes_[buildIndex];
}

int ProjectSettings::SceneIndex(std::string_view name) const {
  for (size_t i = 0; i < scenes_.size(); ++i)
    if (scenes_[i] == name) return static_cast<int>(i);
  return -1;
}

}  // namespace eng
