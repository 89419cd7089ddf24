#pragma once
// Builds scene objects from scene and template JSON (see CONTENT.md, "Scenes and templates").
// Everything is built first, references are resolved second, and only a whole, error-free
// result becomes live: a scene with an error never half-loads.
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/base/math.h"
#include "engine/scene/field_codec.h"
#include "engine/scene/scene_object.h"

namespace eng {

// A content error; the message names the file, the object path and the field.
class ContentError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct BuiltScene {
  std::string name;
  std::vector<SceneObject*> roots;  // not yet live
};

class SceneLoader {
 public:
  // Builds the scene document into `scene`. Throws ContentError, leaving nothing behind.
  static BuiltScene Build(const nlohmann::json& doc, const std::string& file, SceneId scene);
  // Builds a template under `parent` (or at the top of `scene`); not yet live. Throws ContentError.
  static SceneObject* BuildTemplate(const std::string& path, SceneId scene, SceneObject* parent);
  static std::string TemplateFile(const std::string& path) { return "templates/" + path + ".json"; }
};

// Creates a live copy of a template in the current scene (or under `parent`), with Awake and
// OnEnable of its active objects run at once. On a content error it logs and returns null.
SceneObject* Instantiate(const TemplateRef& tmpl, std::optional<Vec3> position = std::nullopt,
                         SceneObject* parent = nullptr, std::optional<float> rotation = std::nullopt);
SceneObject* Instantiate(const std::string& templatePath, std::optional<Vec3> position = std::nullopt,
                         SceneObject* parent = nullptr, std::optional<float> rotation = std::nullopt);

}  // namespace eng
