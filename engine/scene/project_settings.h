#pragma once
// Names the content registers once for the whole game (content/project.json): tags, physics
// layers with their collision matrix, sorting layers in drawing rank, and the scene build list
// (index 0 is the first scene, "_init").
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace eng {

class ProjectSettings {
 public:
  static constexpr int kMaxLayers = 32;
  ProjectSettings();

  // Replaces the settings; on a malformed file returns an error naming the place, and keeps the old.
  std::string Load(const nlohmann::json& doc, std::string_view file);

  bool HasTag(std::string_view tag) const;
  const std::vector<std::string>& tags() const { return tags_; }

  // -1 for an unknown layer name.
  int LayerIndex(std::string_view name) const;
  std::string_view LayerName(int index) const;
  uint32_t LayerMaskOf(std::initializer_list<std::string_view> names) const;
  bool LayersCollide(int a, int b) const;
  uint32_t CollisionMask(int layer) const { return layer >= 0 && layer < kMaxLayers ? collide_[layer] : 0; }

  // Rank in drawing order (0 draws first); -1 when unknown.
  int SortingLayerRank(std::string_view name) const;
  const std::vector<std::string>& sortingLayers() const { return sortingLayers_; }

  const std::vector<std::string>& scenes() const { return scenes_; }
  std::optional<std::string> SceneAt(int buildIndex) const;
  int SceneIndex(std::string_view name) const;

 private:
  std::vector<std::string> tags_;
  std::array<std::string, kMaxLayers> layers_;
  std::array<uint32_t, kMaxLayers> collide_;
  std::vector<std::string> sortingLayers_;
  std::vector<std::string> scenes_;
};

}  // namespace eng
